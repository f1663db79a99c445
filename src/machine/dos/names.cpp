#include "machine/dos/names.h"

#include <algorithm>
#include <cstdint>

#include "machine/core/sjis.h"
#include "machine/machine.h"

namespace machine::dos {
namespace {

constexpr size_t NAME_CHARS = 8;
constexpr size_t EXT_CHARS = 3;
constexpr std::string_view FORBIDDEN = "\"*+,./:;<=>?[\\]|";

bool allowed(uint8_t c) { return c > 0x20 && c != 0x7F && FORBIDDEN.find(char(c)) == std::string_view::npos; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Fills one field (name or extension) from `text`: upper-cased, cut to the field's
// width; a '*' turns the rest of the field into '?'. A Shift-JIS trail byte is taken
// as it is (it may be a lower-case letter) and never split from its lead byte.
bool fill_field(std::string_view text, char* field, size_t width, bool wildcards) {
  size_t at = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = uint8_t(text[i]);
    if (c == '*' || c == '?') {
      if (!wildcards) return false;
      if (c == '*') {
        while (at < width) field[at++] = '?';
        return true;
      }
      if (at < width) field[at++] = '?';
      continue;
    }
    if (!allowed(c)) return false;
    if (is_sjis_lead(c) && i + 1 < text.size()) {
      if (at + 2 <= width) {
        field[at++] = char(c);
        field[at++] = text[i + 1];
      } else {
        at = width;
      }
      ++i;
      continue;
    }
    if (at < width) field[at++] = upper(char(c));
  }
  return true;
}

}  // namespace

std::optional<FcbName> to_fcb(std::string_view name, bool wildcards) {
  FcbName fcb;
  fcb.fill(' ');
  if (name == "." || name == "..") {
    for (size_t i = 0; i < name.size(); ++i) fcb[i] = '.';
    return fcb;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  if (!fill_field(base, fcb.data(), NAME_CHARS, wildcards)) return std::nullopt;
  if (!fill_field(ext, fcb.data() + NAME_CHARS, EXT_CHARS, wildcards)) return std::nullopt;
  return fcb;
}

std::string from_fcb(const FcbName& name) {
  std::string base(name.data(), NAME_CHARS);
  std::string ext(name.data() + NAME_CHARS, EXT_CHARS);
  base.erase(base.find_last_not_of(' ') + 1);
  ext.erase(ext.find_last_not_of(' ') + 1);
  return ext.empty() ? base : base + "." + ext;
}

bool matches(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// Host names are UTF-8; DOS's are Shift-JIS. A name whose characters have no Shift-JIS
// code cannot be shown.
std::optional<std::string> dos_name_of(std::string_view host_name) {
  std::string bytes(host_name);
  if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) >= 0x80; })) {
    std::optional<std::string> sjis = utf8_to_sjis(host_name);
    if (!sjis) return std::nullopt;
    bytes = *sjis;
  }
  // No trail byte is a dot, so the dot splits the Shift-JIS text as it does ASCII.
  size_t dot = bytes.find('.');
  size_t ext_size = dot == std::string::npos ? 0 : bytes.size() - dot - 1;
  size_t base_size = std::min(dot, bytes.size());
  if (base_size == 0 || base_size > NAME_CHARS || ext_size > EXT_CHARS) return std::nullopt;
  if (dot != std::string::npos && ext_size == 0) return std::nullopt;
  std::string dos;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t c = uint8_t(bytes[i]);
    if (is_sjis_lead(c) && i + 1 < bytes.size() && is_sjis_trail(uint8_t(bytes[i + 1]))) {
      dos += bytes.substr(i++, 2);
    } else if (c == '.' && i == dot) {
      dos += '.';
    } else if (allowed(c)) {
      dos += upper(char(c));
    } else {
      return std::nullopt;
    }
  }
  return dos;
}

std::string config_text(const std::string& utf8, const std::string& what) {
  std::optional<std::string> sjis = utf8_to_sjis(utf8);
  if (!sjis) throw ConfigError(what + ": a character that DOS's Shift-JIS has not");
  return *sjis;
}

}  // namespace machine::dos
