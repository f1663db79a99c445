/*
 * Reads a key script into typed tokens and writes a capture back as its token. The script is cut
 * at white space and each piece is sorted by its first colon: without one it is a lock toggle or a
 * key press, with one the word before it picks hold, wait or a capture. Key names pass through the
 * alias table before their scan code is looked up, so both namings work in presses, modifiers and
 * holds alike. A piece that fits nothing throws KeyScriptError, so the caller gets the whole
 * script or no tokens.
 */
#include "host/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "machine/pc98/keyboard.h"

namespace host {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  // The parameter is unsigned char because toupper is undefined for a negative char, which bytes
  // from 0x80 up can be.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return out;
}

// The token as one line can show it: control bytes (a NUL, a line end) as \xNN.
std::string shown(std::string_view token) {
  std::string text;
  for (unsigned char c : token) {
    if (c >= 0x20 && c != 0x7F) {
      text += char(c);
      continue;
    }
    // Room for the backslash, the x, two hex digits and the closing NUL; c is at most 0xFF, so two
    // digits are enough.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    text += escaped;
  }
  return text;
}

[[noreturn]] void unusable(std::string_view token, std::string_view why) {
  throw KeyScriptError("key script: " + std::string(why) + ": '" + shown(token) + "'");
}

// The names of the host's keys, for the PC-98 keys the window puts them on.
struct Alias {
  std::string_view host, pc98;
};
constexpr Alias ALIASES[] = {
    {"PAGEDOWN", "ROLLUP"}, {"PAGEUP", "ROLLDOWN"}, {"BACKSPACE", "BS"}, {"ENTER", "RETURN"}, {"PAUSE", "STOP"},
    {"F11", "KANA"},        {"DELETE", "DEL"},      {"INSERT", "INS"},   {"ALT", "GRPH"},
};

// The PC-98 name of a key given by either name, in upper case.
std::string pc98_name(std::string_view name) {
  std::string word = upper(name);
  for (const Alias& alias : ALIASES) {
    if (word == alias.host) return std::string(alias.pc98);
  }
  // A word that is no alias goes on unchanged, so PC-98 names and unknown words alike are left for
  // the scan code lookup to judge.
  return word;
}

std::optional<uint8_t> scan_of(std::string_view name) { return machine::pc98::scan_code(pc98_name(name)); }

// What an unknown token could have been, on one line.
std::string valid_names() {
  std::string keys, aliases;
  for (const machine::pc98::KeyName& key : machine::pc98::key_names()) keys += " " + std::string(key.name);
  for (const Alias& alias : ALIASES) aliases += " " + std::string(alias.host);
  return "keys are" + keys + ", and by the host's names" + aliases +
         " (any case; SHIFT, CTRL, GRPH go with + or hold:, CAPS and KANA toggle); other tokens are hold:KEY:MS "
         "wait:MS shot:F.png vram:F dump:F.json";
}

[[noreturn]] void unknown_token(std::string_view token) {
  throw KeyScriptError("key script: unknown token: '" + shown(token) + "'; " + valid_names());
}

uint32_t parse_ms(std::string_view token, std::string_view digits) {
  uint64_t ms = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
  // All of the text must be digits: for "10x" the conversion stops at the x and `end` falls short.
  // The limit is checked in 64 bits, before the cast, so 4294967297 is refused instead of wrapping
  // to 1.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || ms > SCRIPT_MS_MAX) {
    unusable(token, "expected a time in ms up to " + std::to_string(SCRIPT_MS_MAX));
  }
  return uint32_t(ms);
}

// The capture tokens' words, in the order of Capture::Kind.
constexpr std::string_view CAPTURE_WORDS[] = {"shot", "vram", "dump"};

using machine::pc98::SCAN_CAPS;
using machine::pc98::SCAN_CTRL;
using machine::pc98::SCAN_GRPH;
using machine::pc98::SCAN_KANA;
using machine::pc98::SCAN_SHIFT;

bool is_modifier(uint8_t scan) { return scan == SCAN_SHIFT || scan == SCAN_CTRL || scan == SCAN_GRPH; }
bool is_lock(uint8_t scan) { return scan == SCAN_CAPS || scan == SCAN_KANA; }

// A key the script presses on its own: the modifiers go with a key (SHIFT+K) or a
// hold, and the locks have their own tokens.
std::optional<uint8_t> key_scan(std::string_view name) {
  std::optional<uint8_t> scan = scan_of(name);
  // SHIFT or CAPS alone gives none here, so parse_press reports it as an unknown token.
  if (scan && (is_modifier(*scan) || is_lock(*scan))) return std::nullopt;
  return scan;
}

KeyToken parse_press(std::string_view token) {
  std::string name = upper(token);
  KeyPress press;
  size_t plus;
  // Takes one modifier off the front per round: "shift+ctrl+k" stores SHIFT, then CTRL, and leaves
  // "K" as the key. The order matters, as the player presses the modifiers in it.
  while ((plus = name.find('+')) != std::string::npos) {
    std::optional<uint8_t> modifier = scan_of(std::string_view(name).substr(0, plus));
    if (!modifier || !is_modifier(*modifier)) unusable(token, "unknown modifier");
    press.modifiers.push_back(*modifier);
    name.erase(0, plus + 1);
  }
  std::optional<uint8_t> scan = key_scan(name);
  if (!scan) unknown_token(token);
  press.scan = *scan;
  return press;
}

KeyToken parse_hold(std::string_view token, std::string_view rest) {
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos) unusable(token, "expected hold:KEY:MS");
  std::optional<uint8_t> scan = scan_of(rest.substr(0, colon));
  // Unlike a press, a hold accepts a modifier alone, so this tests scan_of's result for locks only
  // and does not use key_scan.
  if (!scan || is_lock(*scan)) unusable(token, "unknown key");
  return KeyHold{*scan, parse_ms(token, rest.substr(colon + 1))};
}

KeyToken parse_capture(std::string_view token, Capture::Kind kind, std::string_view path) {
  if (path.empty()) unusable(token, "expected a file name");
  return Capture{kind, std::string(path)};
}

KeyToken parse_token(std::string_view token) {
  size_t colon = token.find(':');
  if (colon == std::string_view::npos) {
    // Comparing after the alias lookup lets F11 toggle KANA just as the word kana does.
    std::string word = pc98_name(token);
    if (word == "CAPS") return LockToggle{LockToggle::CAPS};
    if (word == "KANA") return LockToggle{LockToggle::KANA};
    return parse_press(token);
  }
  std::string word = upper(token.substr(0, colon));
  // The rest keeps its case and any further colons, since it may be a file name.
  std::string_view rest = token.substr(colon + 1);
  if (word == "HOLD") return parse_hold(token, rest);
  if (word == "WAIT") return Wait{parse_ms(token, rest)};
  for (Capture::Kind kind : {Capture::SCREENSHOT, Capture::VRAM, Capture::DUMP}) {
    // The kind itself is the index into CAPTURE_WORDS, so a new kind needs its word at the same
    // place there and an entry in this loop.
    if (word == upper(CAPTURE_WORDS[kind])) return parse_capture(token, kind, rest);
  }
  unknown_token(token);
}

}  // namespace

std::string capture_token(const Capture& capture) {
  // Parsing this text gives an equal Capture again, provided the path is not empty and holds no
  // white space.
  return std::string(CAPTURE_WORDS[capture.kind]) + ":" + capture.path;
}

std::vector<KeyToken> parse_key_script(std::string_view script) {
  std::vector<KeyToken> tokens;
  size_t at = 0;
  for (;;) {
    while (at < script.size() && std::isspace(static_cast<unsigned char>(script[at]))) ++at;
    // Tested after the white space is skipped, so an empty script, or one that ends in blanks,
    // adds no empty token.
    if (at == script.size()) return tokens;
    size_t end = at;
    while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
    tokens.push_back(parse_token(script.substr(at, end - at)));
    at = end;
  }
}

}  // namespace host
