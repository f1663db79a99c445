// A song's title on the terminal against arbitrary bytes: what terminal_fit gives is
// UTF-8 that it gives back unchanged, holds no control code (C0, DEL, C1) a terminal
// would act on, and takes no more columns than asked; the progress line made with it
// stays before the terminal's last column. The input is a width byte, a share byte and
// the title.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/progress_bar.h"
#include "host/terminal_text.h"

namespace {

void check_harmless(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = uint8_t(text[i]);
    if (c < 0x20 || c == 0x7F) std::abort();
    // U+0080-U+009F, the C1 codes, as UTF-8.
    if (c == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) < 0xA0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int columns = data[0];
  double fraction = data[1] / 200.0;
  std::string title(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::string shown = host::terminal_fit(title, columns);
  check_harmless(shown);
  if (host::terminal_columns(shown) > columns) std::abort();
  if (host::terminal_fit(shown, 1 << 20) != shown) std::abort();

  std::string line = host::progress_line(title, fraction, std::chrono::seconds(data[1]), 1'000'000'000, columns);
  check_harmless(line);
  if (host::terminal_columns(line) > std::max(columns - 1, 0)) std::abort();
  return 0;
}
