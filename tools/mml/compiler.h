#pragma once
// The MML compiler: a song in the text form (UTF-8) to the bytes of an MDX file.
//
// A source is a sequence of lines:
//   #title "..."      the title (converted to Shift-JIS)
//   #pcmfile "NAME"   the PDX bank the song's PCM tracks play from
//   #tracks 9|16      9 tracks (A-H, P) or 16 (P-W as PCM8 voices); 16 when Q-W are used
//   #include "FILE"   another source, relative to this one (voices shared by songs)
//   @n = { ... }      an FM voice (voice.h)
//   ABC mml...        MML for each of the named tracks (track_parser.h)
// ';' starts a comment that runs to the end of the line.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mml/error.h"
#include "mml/track_writer.h"

namespace mml {

// Reads a source that "#include" names, by its path (already joined to the including
// file's folder); nothing when it cannot be read.
using IncludeLoader = std::function<std::optional<std::string>(const std::string& path)>;

struct CompiledTrack {
  char name = 'A';
  TrackLength length;
};

struct CompiledSong {
  std::vector<uint8_t> mdx;
  std::vector<CompiledTrack> tracks;  // in file order: A-H, P (Q-W)
};

// Throws MmlError for any fault of the text.
CompiledSong compile(std::string_view text, const std::string& file_name, const IncludeLoader& include);

}  // namespace mml
