/*
 * Decides whether a command-line path names a song and finds the name DOS gives that file.
 * song_file_at splits the host path into folder and file name; song_dos_name looks the file name
 * up in the listing of drive A, so the song's folder must already be that drive.
 */
#include "host/song_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "machine/dos/dos.h"
#include "machine/input_file.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t DRIVE_A = 0;

bool named_as_song(const fs::path& path) {
  std::string extension = path.extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return extension == ".MDX" || extension == ".KDD";
}

bool listed_kind(const std::string& dos_name) { return dos_name.ends_with(".MDX") || dos_name.ends_with(".KDD"); }

}  // namespace

std::optional<SongFile> song_file_at(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) return std::nullopt;
  // A missing "tune.mdx" still counts as a song, with folder ".", so that song_dos_name can report
  // why it does not open. A missing "tunes" gives none.
  if (!fs::exists(status) && !named_as_song(path)) return std::nullopt;
  fs::path folder = fs::path(path).parent_path();
  return SongFile{path, folder.empty() ? "." : folder.string(), fs::path(path).filename().string()};
}

std::string song_dos_name(machine::Machine& machine, const SongFile& song) {
  // The file is opened just to learn whether it can be read, and the descriptor is closed again at
  // once.
  machine::RegularFile file = machine::open_regular_file(song.path);
  if (file.fd < 0) throw machine::ConfigError("the song " + song.path + ": " + file.why);
  ::close(file.fd);
  std::optional<machine::dos::FolderView> folder = machine.dos().drives().list(DRIVE_A, {});
  const std::vector<machine::dos::ListedEntry> none;
  // A drive without a listing is treated as an empty one and ends in the last error below.
  for (const machine::dos::ListedEntry& entry : folder ? folder->listing->entries : none) {
    // The host name must match exactly, case included. An entry without facts is passed over even
    // when its name matches.
    if (entry.host != song.name || !entry.facts) continue;
    if (!listed_kind(entry.dos)) {
      throw machine::ConfigError("the song " + song.path +
                                 ": not a song; the selector lists .MDX and .KDD files (DOS shows it as " + entry.dos +
                                 ")");
    }
    return entry.dos;
  }
  throw machine::ConfigError("the song " + song.path +
                             ": DOS does not show it (a name it cannot hold, or a link that leads out of its folder)");
}

}  // namespace host
