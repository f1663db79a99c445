#include "machine/dos/names.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "machine/core/sjis.h"
#include "machine/machine.h"

namespace machine::dos {
namespace {

constexpr size_t NAME_CHARS = 8;
constexpr size_t EXT_CHARS = 3;
constexpr size_t ALIAS_BASE_CHARS = 6;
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

// The length of the UTF-8 character that begins with `lead`, or 0 for a byte that
// begins none.
size_t utf8_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// What each ASCII character is in Shift-JIS, asked of the converter once: names are
// mostly ASCII, and the converter is slow to ask a character at a time.
const std::array<std::optional<std::string>, 0x80>& ascii_in_sjis() {
  static const std::array<std::optional<std::string>, 0x80> table = [] {
    std::array<std::optional<std::string>, 0x80> made;
    for (size_t c = 0; c < made.size(); ++c) made[c] = utf8_to_sjis(std::string(1, char(c)));
    return made;
  }();
  return table;
}

// The characters of a UTF-8 text that a DOS name may hold, in Shift-JIS and upper-cased:
// a character without a Shift-JIS code, a blank, a dot or another character DOS
// forbids is left out. None when the text is not UTF-8.
std::optional<std::string> dos_characters(std::string_view utf8) {
  std::string kept;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = utf8_length(uint8_t(utf8[i]));
    if (length == 0 || i + length > utf8.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k)
      if ((uint8_t(utf8[i + k]) & 0xC0) != 0x80) return std::nullopt;
    std::optional<std::string> converted;
    if (length > 1) converted = utf8_to_sjis(utf8.substr(i, length));
    const std::optional<std::string>& in_sjis = length == 1 ? ascii_in_sjis()[uint8_t(utf8[i])] : converted;
    i += length;
    if (!in_sjis) continue;
    const std::string* sjis = &*in_sjis;
    if (sjis->size() == 2 && is_sjis_lead(uint8_t((*sjis)[0]))) {
      kept += *sjis;
    } else if (sjis->size() == 1 && allowed(uint8_t((*sjis)[0]))) {
      kept += upper((*sjis)[0]);
    }
  }
  return kept;
}

// How many of the first bytes of Shift-JIS `text` make at most `width`, a double-byte
// character only whole.
size_t cut_size(std::string_view text, size_t width) {
  size_t at = 0;
  while (at < text.size()) {
    size_t step = is_sjis_lead(uint8_t(text[at])) && at + 1 < text.size() ? 2 : 1;
    if (at + step > width) break;
    at += step;
  }
  return at;
}

// What the alias of `host` is made of (OwnName::alias).
std::optional<NameKey> alias_parts(std::string_view host) {
  size_t dot = host.rfind('.');
  std::optional<std::string> base = dos_characters(host.substr(0, dot));
  std::optional<std::string> ext = dot == std::string_view::npos ? std::string() : dos_characters(host.substr(dot + 1));
  if (!base || !ext || base->empty()) return std::nullopt;
  base->resize(cut_size(*base, ALIAS_BASE_CHARS));
  ext->resize(cut_size(*ext, EXT_CHARS));
  if (!ext->empty()) ext->insert(0, 1, '.');
  return NameKey{key_of(*base).high, key_of(*ext).high};
}

// The bytes of one word of a key, up to the first zero.
std::string_view word_text(uint64_t word, char (&bytes)[sizeof(uint64_t)]) {
  size_t size = 0;
  for (; size < sizeof bytes && uint8_t(word >> (56 - 8 * size)) != 0; ++size) bytes[size] = char(word >> (56 - 8 * size));
  return {bytes, size};
}

bool holds_tilde(const NameKey& key) {
  char high[sizeof(uint64_t)];
  char low[sizeof(uint64_t)];
  return word_text(key.high, high).find('~') != std::string_view::npos ||
         word_text(key.low, low).find('~') != std::string_view::npos;
}

// "BASE~N.EXT" for the lowest N from `next` on that is not `taken`; `next` stops at
// it. None when the numbers run out.
template <class Taken>
std::optional<NameKey> alias(const NameKey& parts, uint32_t& next, const Taken& taken) {
  char base_bytes[sizeof(uint64_t)];
  char ext_bytes[sizeof(uint64_t)];
  std::string_view base = word_text(parts.high, base_bytes);
  std::string_view ext = word_text(parts.low, ext_bytes);
  for (; next < 10'000'000; ++next) {
    char name[DOS_NAME_BYTES];
    char number[NAME_CHARS];
    number[0] = '~';
    size_t number_size = size_t(std::to_chars(number + 1, number + NAME_CHARS, next).ptr - number);
    size_t base_size = cut_size(base, std::min(ALIAS_BASE_CHARS, NAME_CHARS - number_size));
    char* at = std::copy_n(base.data(), base_size, name);
    at = std::copy_n(number, number_size, at);
    at = std::copy(ext.begin(), ext.end(), at);
    NameKey key = key_of(std::string_view(name, size_t(at - name)));
    if (!taken(key)) return key;
  }
  return std::nullopt;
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
  std::string_view bytes = host_name;
  std::optional<std::string> sjis;
  if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) >= 0x80; })) {
    sjis = utf8_to_sjis(host_name);
    if (!sjis) return std::nullopt;
    bytes = *sjis;
  }
  // No trail byte is a dot, so the dot splits the Shift-JIS text as it does ASCII.
  size_t dot = bytes.find('.');
  size_t ext_size = dot == std::string_view::npos ? 0 : bytes.size() - dot - 1;
  size_t base_size = std::min(dot, bytes.size());
  if (base_size == 0 || base_size > NAME_CHARS || ext_size > EXT_CHARS) return std::nullopt;
  if (dot != std::string_view::npos && ext_size == 0) return std::nullopt;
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

OwnName own_name(std::string_view host) {
  OwnName own;
  own.hidden = host.empty() || host[0] == '.';
  if (own.hidden) return own;
  if (std::optional<std::string> fits = dos_name_of(host))
    own.fits = key_of(*fits);
  else
    own.alias = alias_parts(host);
  return own;
}

std::vector<PlacedName> place_names(std::span<const std::string_view> hosts, std::span<const OwnName* const> own,
                                    size_t& unshown) {
  // Names are put in order rather than looked up one by one wherever that serves: a
  // big folder's names stay in the processor's caches that way.
  std::vector<PlacedName> fitting;
  std::vector<uint32_t> aliased;
  fitting.reserve(hosts.size());
  for (uint32_t place = 0; place < hosts.size(); ++place) {
    const OwnName& name = *own[place];
    if (name.hidden) continue;
    if (name.fits)
      fitting.push_back({*name.fits, place});
    else
      aliased.push_back(place);
  }
  // Of names that differ only in case, the first in byte order keeps the name.
  std::sort(fitting.begin(), fitting.end(), [&hosts](const PlacedName& a, const PlacedName& b) {
    return a.dos != b.dos ? a.dos < b.dos : hosts[a.place] < hosts[b.place];
  });
  std::vector<PlacedName> kept;
  kept.reserve(fitting.size());
  // Every alias holds a '~': of the names that fit, only those that hold one too can
  // stand in an alias's way.
  NameTable tilde_names(0);
  for (const PlacedName& name : fitting) {
    if (!kept.empty() && kept.back().dos == name.dos) {
      aliased.push_back(name.place);
      continue;
    }
    kept.push_back(name);
    bool added = false;
    if (holds_tilde(name.dos)) tilde_names.at(name.dos, name.place, added);
  }
  // Aliases go out in the host names' byte order. The next number to try for each
  // alias's base and extension, so that a folder of many names alike takes no more
  // than one look per name.
  std::sort(aliased.begin(), aliased.end(), [&hosts](uint32_t a, uint32_t b) { return hosts[a] < hosts[b]; });
  NameTable given(aliased.size());
  NameTable next_number(aliased.size());
  auto taken = [&](const NameKey& key) { return given.contains(key) || tilde_names.contains(key); };
  std::vector<PlacedName> aliases;
  aliases.reserve(aliased.size());
  for (uint32_t place : aliased) {
    // A twin of a name that fits is given an alias as a name that does not.
    std::optional<NameKey> parts = own[place]->fits ? alias_parts(hosts[place]) : own[place]->alias;
    std::optional<NameKey> name;
    bool added = false;
    if (parts) name = alias(*parts, next_number.at(*parts, 1, added), taken);
    if (!name) {
      ++unshown;
      continue;
    }
    given.at(*name, place, added);
    aliases.push_back({*name, place});
  }
  auto by_name = [](const PlacedName& a, const PlacedName& b) { return a.dos < b.dos; };
  std::sort(aliases.begin(), aliases.end(), by_name);
  std::vector<PlacedName> names(kept.size() + aliases.size());
  std::merge(kept.begin(), kept.end(), aliases.begin(), aliases.end(), names.begin(), by_name);
  return names;
}

FolderNames folder_names(const std::vector<std::string>& hosts) {
  std::vector<std::string_view> views(hosts.begin(), hosts.end());
  std::vector<OwnName> own;
  own.reserve(hosts.size());
  for (std::string_view host : views) own.push_back(own_name(host));
  std::vector<const OwnName*> own_of(own.size());
  for (size_t i = 0; i < own.size(); ++i) own_of[i] = &own[i];
  FolderNames result;
  std::vector<PlacedName> placed = place_names(views, own_of, result.unshown);
  result.names.reserve(placed.size());
  for (const PlacedName& name : placed) result.names.push_back({text_of(name.dos), hosts[name.place], name.place});
  return result;
}

std::string config_text(const std::string& utf8, const std::string& what) {
  std::optional<std::string> sjis = utf8_to_sjis(utf8);
  if (!sjis) throw ConfigError(what + ": a character that DOS's Shift-JIS has not");
  return *sjis;
}

}  // namespace machine::dos
