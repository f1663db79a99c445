#pragma once
// The bundled library (demo/) built from its sources (tools/demo/songs/), so
// that demo/ holds only what the selector shows:
//   *.mml -> *.MDX (songs)     *.kit -> *.PDX (drum banks)     *.kdd -> *.KDD
//   mdxs.mdv -> MDXS.MDV       *.inc: sources the songs include
// A source in a subfolder gives a file in the same subfolder of the library; every
// name is upper-cased.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "mml/compiler.h"

namespace demo {

struct LibraryFile {
  std::string path;  // relative to the library, e.g. "MORE/ARCADE.MDX"
  std::vector<uint8_t> bytes;
  std::vector<mml::CompiledTrack> tracks;  // of a song
};

// A fault of the sources beyond one text (a name, a missing song); faults in a text
// are mml::MmlError.
struct LibraryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every file of the library, sorted by path.
std::vector<LibraryFile> build_library(const std::filesystem::path& source_dir);

// The kinds of file that build_library writes (by extension), to find stale ones.
bool is_library_file(const std::filesystem::path& path);

}  // namespace demo
