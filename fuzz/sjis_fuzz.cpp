// Shift-JIS text against arbitrary bytes: the machine's conversions to and from UTF-8,
// and the selector's text walks on a machine: upper-casing a name and drawing a text
// in each face (glyphs from the ANK font and the CG ROM for whatever pair of bytes
// stands there). The input is a column byte, a row byte and the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "display/graphics.h"
#include "display/sjis.h"
#include "display/text.h"
#include "machine/core/sjis.h"
#include "machine/machine.h"

namespace {

constexpr int UPPER_MAX_CHARACTERS = 256;
// The faces' widths in byte columns, and the rows a text may start at.
constexpr int SCREEN_COLUMNS = 80;
constexpr int LINE_BYTES = 40;
constexpr int SMALL_BYTES = 10;
constexpr int TEXT_ROWS = 400 - 16;

// The text converted to UTF-8 goes into the machine's state as JSON, which takes only
// valid UTF-8; and a Shift-JIS result holds whole characters only.
void check_conversions(std::string_view bytes) {
  try {
    (void)nlohmann::json(machine::sjis_to_utf8(bytes)).dump();
  } catch (const nlohmann::json::exception&) {
    std::abort();
  }
  if (std::optional<std::string> sjis = machine::utf8_to_sjis(bytes)) {
    for (size_t i = 0; i < sjis->size(); ++i) {
      if (!machine::is_sjis_lead(uint8_t((*sjis)[i]))) continue;
      if (++i == sjis->size() || !machine::is_sjis_trail(uint8_t((*sjis)[i]))) std::abort();
    }
  }
  for (char c : bytes)
    if (display::is_sjis_lead(uint8_t(c)) != machine::is_sjis_lead(uint8_t(c))) std::abort();
}

// What sjis_upper must leave: a-z upper-cased outside double-byte characters, the
// text cut behind its 256th character, nothing touched past the cut.
std::vector<char> expected_upper(const std::vector<char>& text) {
  std::vector<char> out = text;
  size_t length = std::strlen(text.data());
  size_t i = 0;
  for (int count = 0; count < UPPER_MAX_CHARACTERS && i < length; ++count) {
    if (display::is_sjis_lead(uint8_t(text[i]))) {
      i += i + 1 < length ? 2 : 1;
    } else {
      if (text[i] >= 'a' && text[i] <= 'z') out[i] = char(text[i] - 'a' + 'A');
      ++i;
    }
  }
  out[i] = '\0';
  return out;
}

// Each text in a buffer of its own size, so that a read past its NUL is caught.
void walk_texts(std::string_view bytes, int column, int row) {
  std::vector<char> text(bytes.begin(), bytes.end());
  text.push_back('\0');
  std::vector<char> upper = text;
  display::sjis_upper(upper.data());
  if (upper != expected_upper(text)) std::abort();

  display::graphics_setup();
  display::put_text(display::COLOUR_WHITE, column % (SCREEN_COLUMNS - LINE_BYTES + 1), row % TEXT_ROWS, text.data(),
                    display::COLOUR_BACKGROUND, LINE_BYTES);
  display::put_message(display::COLOUR_WHITE, text.data());
  display::put_small_text(display::COLOUR_WHITE, column % (SCREEN_COLUMNS - SMALL_BYTES + 1), row % TEXT_ROWS,
                          text.data(), SMALL_BYTES);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static machine::Machine m{machine::MachineConfig{}};
  if (size < 2) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  check_conversions(bytes);
  m.run_program(
      [&] {
        walk_texts(bytes, data[0], data[1] * 2);
        return 0;
      },
      "");
  return 0;
}
