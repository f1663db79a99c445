#include "host/library.h"

namespace host {
namespace {

namespace fs = std::filesystem;

bool is_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// A source tree: the library beside the tools that make it.
std::optional<fs::path> library_in_tree(const fs::path& root) {
  if (is_folder(root / "demo") && is_folder(root / "tools" / "demo")) return root / "demo";
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> find_library(const fs::path& executable, const fs::path& built_from) {
  for (fs::path folder = executable.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (std::optional<fs::path> library = library_in_tree(folder)) return library;
    if (is_folder(folder / "share" / "hervo" / "demo")) return folder / "share" / "hervo" / "demo";
    if (folder == folder.root_path()) break;
  }
  return library_in_tree(built_from);
}

std::optional<fs::path> bundled_library() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return find_library(error ? fs::path() : executable, HERVO_SOURCE_DIR);
}

}  // namespace host
