#pragma once
// UTF-8 source text to the Shift-JIS (CP932) bytes a DOS program reads.

#include <optional>
#include <string>
#include <string_view>

namespace mml {

struct SjisResult {
  std::string bytes;
  // When a character has no Shift-JIS form (or the UTF-8 is broken): its byte index
  // in the input.
  std::optional<size_t> bad_at;
};

SjisResult utf8_to_sjis(std::string_view utf8);

}  // namespace mml
