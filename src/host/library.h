#pragma once
// Where hervo's data is. The bundled song library: demo/ of the source tree that the
// executable sits in (build/<preset>/src/host/hervo), or share/hervo/demo of an
// installed one's prefix (PREFIX/bin/hervo), or else demo/ of the tree it was built
// from. The fonts of the CG ROM: share/hervo/fonts of an installed one's prefix, or
// else the system's (MachineConfig's font_dir).

#include <filesystem>
#include <optional>

namespace host {

std::optional<std::filesystem::path> find_library(const std::filesystem::path& executable,
                                                  const std::filesystem::path& built_from);
std::optional<std::filesystem::path> find_fonts(const std::filesystem::path& executable);

// The library and the fonts for this executable; none when they cannot be found.
std::optional<std::filesystem::path> bundled_library();
std::optional<std::filesystem::path> bundled_fonts();

}  // namespace host
