// demogen: builds the bundled library from its sources.
//   demogen SOURCE_DIR LIBRARY_DIR [--check]
// Writes every file of the library and removes library files that no source gives any
// more; with --check it writes nothing and reports each file that would change.
#include <iostream>
#include <set>

#include <CLI/CLI.hpp>

#include "demo/library.h"
#include "mml/host_files.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  CLI::App app("Builds the bundled song library from its sources.");
  std::string source_dir, library_dir;
  bool check = false;
  app.add_option("sources", source_dir, "the sources (tools/demo/songs)")->required()->check(CLI::ExistingDirectory);
  app.add_option("library", library_dir, "the library (demo)")->required();
  app.add_flag("--check", check, "write nothing; report what differs");
  CLI11_PARSE(app, argc, argv);

  std::vector<demo::LibraryFile> files;
  try {
    files = demo::build_library(source_dir);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }

  int differences = 0;
  std::set<fs::path> wanted;
  for (const demo::LibraryFile& file : files) {
    fs::path path = fs::path(library_dir) / file.path;
    wanted.insert(path.lexically_normal());
    std::optional<std::string> old = mml::read_host_file(path.string());
    if (old && std::string(file.bytes.begin(), file.bytes.end()) == *old) continue;
    ++differences;
    std::cout << (check ? "differs: " : "writing: ") << file.path << "\n";
    if (check) continue;
    fs::create_directories(path.parent_path());
    if (!mml::write_host_file(path.string(), file.bytes)) {
      std::cerr << "demogen: cannot write " << path.string() << "\n";
      return 1;
    }
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(library_dir)) {
    fs::path path = entry.path().lexically_normal();
    if (!entry.is_regular_file() || !demo::is_library_file(path) || wanted.contains(path)) continue;
    ++differences;
    std::cout << (check ? "stale: " : "removing: ") << path.string() << "\n";
    if (!check) fs::remove(path);
  }
  return check && differences > 0 ? 1 : 0;
}
