#pragma once
// A song file named on the command line (in DIR's place, or after --export): its folder
// becomes drive A:, and the selector finds the song on its list by the name DOS shows
// the file by, an 8.3 name of its own or an alias ("Castle in the sky.mdx" is
// CASTLE~1.MDX).

#include <optional>
#include <string>

#include "machine/machine.h"

namespace host {

struct SongFile {
  std::string path;    // as given, for messages
  std::string folder;  // the host folder that holds it ("." for a bare name)
  std::string name;    // its host name in that folder
};

// What a path on the command line names: a song file when it is anything but a folder,
// or when nothing is there and its name ends in .MDX or .KDD (any case); otherwise none
// (a folder, or a folder that is missing, which the drive then reports).
std::optional<SongFile> song_file_at(const std::string& path);

// The name DOS shows the song by on drive A: ("CASTLE~1.MDX"). Throws ConfigError when
// the file cannot be read, when DOS does not show it, or when it is no file the
// selector lists (.MDX, .KDD).
std::string song_dos_name(machine::Machine& machine, const SongFile& song);

}  // namespace host
