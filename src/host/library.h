#pragma once
// Where the bundled song library is: demo/ of the source tree that the executable
// sits in (build/<preset>/src/host/hervo), or share/hervo/demo beside an installed
// one's bin/, or else demo/ of the tree it was built from.

#include <filesystem>
#include <optional>

namespace host {

std::optional<std::filesystem::path> find_library(const std::filesystem::path& executable,
                                                  const std::filesystem::path& built_from);

// The library for this executable; none when it cannot be found.
std::optional<std::filesystem::path> bundled_library();

}  // namespace host
