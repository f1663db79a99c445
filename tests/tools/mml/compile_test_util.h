#pragma once
// Compiling small sources in the tests of the compiler.

#include <map>
#include <string>

#include "mml/compiler.h"
#include "support/mdx_file.h"

namespace mml {

inline CompiledSong compile_text(const std::string& text, const std::map<std::string, std::string>& files = {}) {
  return compile(text, "song.mml", [&files](const std::string& path) -> std::optional<std::string> {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  });
}

inline test_support::MdxFile compile_mdx(const std::string& text) {
  return *test_support::read_mdx(compile_text(text).mdx);
}

// Two plain voices, @0 and @1, for sources that select a voice.
inline const std::string VOICES =
    "@0 = { 31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  7 0 15 }\n"
    "@1 = { 31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  7 0 15 }\n";

// The bytes of track A for one line of MML.
inline std::vector<uint8_t> track_a(const std::string& mml) {
  return compile_mdx(VOICES + "A " + mml + "\n").tracks[0];
}

}  // namespace mml
