// The key script against arbitrary text. Nothing may crash; a script is taken whole
// or refused with one line that names a token of it. What it takes keeps its times
// within a day, and each capture's file name is a non-empty word that reads back as
// the same capture from its token.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/key_script.h"

namespace {

void check(const host::KeyToken& token) {
  if (const auto* hold = std::get_if<host::KeyHold>(&token); hold && hold->ms > host::SCRIPT_MS_MAX) std::abort();
  if (const auto* wait = std::get_if<host::Wait>(&token); wait && wait->ms > host::SCRIPT_MS_MAX) std::abort();
  const auto* capture = std::get_if<host::Capture>(&token);
  if (!capture) return;
  if (capture->path.empty()) std::abort();
  for (char c : capture->path) {
    if (std::isspace(static_cast<unsigned char>(c))) std::abort();
  }
  std::vector<host::KeyToken> again = host::parse_key_script(host::capture_token(*capture));
  if (again.size() != 1 || again[0] != token) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<host::KeyToken> tokens;
  try {
    tokens = host::parse_key_script(script);
  } catch (const host::KeyScriptError& error) {
    // One line, the token shown whole in quotes: a control byte in it is spelled out.
    std::string_view message = error.what();
    size_t open = message.find('\'');
    if (message.find('\n') != std::string_view::npos || open == std::string_view::npos ||
        message.find('\'', open + 1) == std::string_view::npos) {
      std::abort();
    }
    return 0;
  }
  for (const host::KeyToken& token : tokens) check(token);
  return 0;
}
