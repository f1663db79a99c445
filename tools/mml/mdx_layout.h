#pragma once
// The layout of an MDX file: title, bank name, then the body with its table of
// offsets, the tracks and the voice records. Offsets are big-endian and relative to
// the body.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mml/voice.h"

namespace mml {

struct MdxParts {
  std::string title;  // Shift-JIS
  std::string pdx_name;
  std::vector<std::vector<uint8_t>> tracks;  // A-H, P (Q-W)
  std::vector<Voice> voices;
};

// Nothing when the body does not fit the 16-bit offsets.
std::optional<std::vector<uint8_t>> mdx_bytes(const MdxParts& parts);

}  // namespace mml
