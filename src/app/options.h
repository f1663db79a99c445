#pragma once
// The command-line options L (loop count), N (run without ZINDO) and P (16-bit sample
// limit). The first character of an argument decides; anything else is ignored.

#include <cstdint>

namespace app {

struct Options {
  uint8_t loop_count = 1;
  bool no_zindo = false;
  bool pcm16_limited = false;
  uint8_t pcm16_count = 0;
};

// Reads argv[1] .. argv[argc - 1] over `options`; a later option wins.
void parse_options(int argc, const char* const* argv, Options& options);

}  // namespace app
