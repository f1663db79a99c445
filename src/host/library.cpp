/*
 * Finds the data folders by climbing from the executable towards the root and asking at each
 * folder whether the data is there. The library may be in a source tree or an install prefix, with
 * the build tree as a last resort; the fonts are looked for in a prefix only.
 */
#include "host/library.h"

namespace host {
namespace {

namespace fs = std::filesystem;

bool is_folder(const fs::path& path) {
  std::error_code error;
  // With an error_code, a path that is missing or cannot be read is simply no folder, and nothing
  // is thrown.
  return fs::is_directory(path, error);
}

// A source tree: the library beside the tools that make it.
std::optional<fs::path> library_in_tree(const fs::path& root) {
  if (is_folder(root / "demo") && is_folder(root / "tools" / "demo")) return root / "demo";
  return std::nullopt;
}

// An install prefix: its share/hervo/NAME.
std::optional<fs::path> installed(const fs::path& prefix, const char* name) {
  fs::path folder = prefix / "share" / "hervo" / name;
  if (is_folder(folder)) return folder;
  return std::nullopt;
}

// The first of the executable's folders, nearest first, where `find` finds something.
template <typename Find>
std::optional<fs::path> above(const fs::path& executable, Find find) {
  for (fs::path folder = executable.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (std::optional<fs::path> found = find(folder)) return found;
    // The root is its own parent, so without this the climb would never end; a relative path ends
    // at the empty folder instead.
    if (folder == folder.root_path()) break;
  }
  return std::nullopt;
}

fs::path this_executable() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  // An empty path gives above() no folder to visit.
  return error ? fs::path() : executable;
}

}  // namespace

std::optional<fs::path> find_library(const fs::path& executable, const fs::path& built_from) {
  std::optional<fs::path> library = above(executable, [](const fs::path& folder) {
    std::optional<fs::path> tree = library_in_tree(folder);
    return tree ? tree : installed(folder, "demo");
  });
  return library ? library : library_in_tree(built_from);
}

std::optional<fs::path> find_fonts(const fs::path& executable) {
  return above(executable, [](const fs::path& folder) { return installed(folder, "fonts"); });
}

std::optional<fs::path> bundled_library() { return find_library(this_executable(), HERVO_SOURCE_DIR); }

std::optional<fs::path> bundled_fonts() { return find_fonts(this_executable()); }

}  // namespace host
