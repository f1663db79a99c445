/*
 * Turns a folder of sources into the files of the library, all in memory; writing them is left to
 * the caller. Each source is picked by its extension, compiled or encoded, and given an upper-case
 * DOS path in the same subfolder. Songs named by KDD and MDV texts are noted on the way and
 * checked only at the end, when the full set of paths is known. The first fault ends the build
 * with an exception, so a caller never gets half a library.
 */
#include "demo/library.h"

#include <algorithm>
#include <map>
#include <set>

#include "demo/texts.h"
#include "mml/host_files.h"
#include "pdx/bank.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// Changes only ASCII letters, whatever the locale. Other bytes stay as they are, and is_base_name
// then refuses them.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

std::string read_source(const fs::path& path) {
  std::optional<std::string> text = mml::read_host_file(path.string());
  if (!text) throw LibraryError("cannot read " + path.string());
  return *text;
}

// "more/arcade.mml" with ".MDX" -> "MORE/ARCADE.MDX", checked to be a DOS name.
std::string library_path(const fs::path& relative, const std::string& extension) {
  // A source at the top has an empty parent path, so the loop adds no folder. Each folder must
  // pass the same check as the base name.
  std::string path;
  for (const fs::path& folder : relative.parent_path()) {
    std::string name = upper(folder.string());
    if (!is_base_name(name)) throw LibraryError(relative.string() + ": the folder " + name + " is no DOS name");
    path += name + "/";
  }
  std::string base = upper(relative.stem().string());
  if (!is_base_name(base)) throw LibraryError(relative.string() + ": " + base + " is no DOS base name (1-8 of A-Z 0-9 _ -)");
  return path + base + extension;
}

// Keeps the slash, so a name can be appended directly: "MORE/ARCADE.KDD" gives "MORE/", and a file
// at the top gives an empty string.
std::string folder_of(const std::string& library_path) {
  size_t slash = library_path.rfind('/');
  return slash == std::string::npos ? "" : library_path.substr(0, slash + 1);
}

struct Reference {
  std::string from;  // the file that names the song
  std::string song;  // library path of the MDX it names
};

}  // namespace

// demogen removes files that match here and that no source gives, so a new kind of output must be
// added here as well or its stale files stay behind.
bool is_library_file(const fs::path& path) {
  std::string extension = upper(path.extension().string());
  return extension == ".MDX" || extension == ".PDX" || extension == ".KDD" || extension == ".MDV";
}

std::vector<LibraryFile> build_library(const fs::path& source_dir) {
  std::vector<fs::path> sources;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source_dir)) {
    if (entry.is_regular_file()) sources.push_back(fs::relative(entry.path(), source_dir));
  }
  // Directory order is not specified; sorting makes the first reported fault the same on each run.
  std::ranges::sort(sources);

  std::vector<LibraryFile> files;
  std::vector<Reference> references;
  for (const fs::path& relative : sources) {
    std::string extension = relative.extension().string();
    std::string shown = relative.generic_string();
    std::string text = read_source(source_dir / relative);
    LibraryFile file;
    if (extension == ".inc") {
      continue;
    } else if (extension == ".mml") {
      file.path = library_path(relative, ".MDX");
      // The compiler gets the path with the source folder in front, because includes are looked up
      // relative to it and read from disk.
      mml::CompiledSong song = mml::compile(text, (source_dir / relative).generic_string(), mml::read_host_file);
      file.bytes = std::move(song.mdx);
      file.tracks = std::move(song.tracks);
    } else if (extension == ".kit") {
      file.path = library_path(relative, ".PDX");
      file.bytes = pdx::pdx_bytes(pdx::encode_kit(pdx::parse_kit(text, shown)));
    } else if (extension == ".kdd") {
      file.path = library_path(relative, ".KDD");
      std::string song;
      file.bytes = kdd_bytes(text, shown, song);
      // A text can name only songs of its own folder: ARCADE in a KDD under MORE/ means
      // MORE/ARCADE.MDX.
      references.push_back({file.path, folder_of(file.path) + song + ".MDX"});
    } else if (relative.filename() == "mdxs.mdv") {
      file.path = library_path(relative, ".MDV");
      std::vector<std::string> songs;
      file.bytes = mdv_bytes(text, shown, songs);
      for (const std::string& song : songs) references.push_back({file.path, folder_of(file.path) + song + ".MDX"});
    } else {
      throw LibraryError(shown + ": not a source of the library (.mml .kit .kdd mdxs.mdv .inc)");
    }
    files.push_back(std::move(file));
  }

  std::set<std::string> paths;
  for (const LibraryFile& file : files) {
    // Upper-casing can make two sources meet, as a.mml and A.mml both give A.MDX where the host
    // tells them apart.
    if (!paths.insert(file.path).second) throw LibraryError("two sources give " + file.path);
  }
  for (const Reference& reference : references) {
    if (!paths.contains(reference.song)) throw LibraryError(reference.from + " names " + reference.song + ", which no source gives");
  }
  // Upper-casing changes the order: Z.mml can sort before a.mml, but A.MDX comes before Z.MDX.
  std::ranges::sort(files, {}, &LibraryFile::path);
  return files;
}

}  // namespace demo
