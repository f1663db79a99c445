#include "app/options.h"

namespace app {
namespace {

constexpr unsigned LOOP_COUNT_DIGITS = 3;
constexpr unsigned LOOP_COUNT_MAX = 127;
constexpr unsigned PCM16_COUNT_DIGITS = 2;
constexpr unsigned PCM16_COUNT_MAX = 95;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number of up to `digits` digits at `text`, limited to `max`; false when
// `text` does not start with a digit.
bool read_number(const char* text, unsigned digits, unsigned max, uint8_t& value) {
  if (!is_digit(text[0])) return false;
  unsigned number = 0;
  for (unsigned i = 0; i < digits && is_digit(text[i]); ++i) number = number * 10 + unsigned(text[i] - '0');
  value = uint8_t(number > max ? max : number);
  return true;
}

}  // namespace

void parse_options(int argc, const char* const* argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    switch (arg[0]) {
      case 'L':
      case 'l':
        read_number(arg + 1, LOOP_COUNT_DIGITS, LOOP_COUNT_MAX, options.loop_count);
        break;
      case 'N':
      case 'n':
        options.no_zindo = true;
        break;
      case 'P':
      case 'p':
        if (read_number(arg + 1, PCM16_COUNT_DIGITS, PCM16_COUNT_MAX, options.pcm16_count)) options.pcm16_limited = true;
        break;
      default:
        break;
    }
  }
}

}  // namespace app
