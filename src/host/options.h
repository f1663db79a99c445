#pragma once
// The command line of hervo, shared by the headless runner and the window front end:
// what the machine is made of (MachineConfig) and what the run should do and record.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/song_file.h"
#include "host/window_geometry.h"
#include "machine/config.h"

namespace host {

// The largest window, in times 640 dots wide.
constexpr unsigned SCALE_MAX = 16;
// --loops: as many passes as the selector's L counts; --fade: up to a minute.
constexpr uint32_t EXPORT_LOOPS_MAX = 127;
constexpr uint32_t EXPORT_FADE_S_MAX = 60;

struct HostOptions {
  bool headless = false;
  // DIR, the host folder of drive A: (it goes into the machine's drives).
  std::string folder;
  // A song file given in DIR's place (or to --export): its folder is DIR, and the song
  // is chosen on the list and played as RETURN plays it.
  std::optional<SongFile> song;
  machine::MachineConfig machine;
  // The program's own command line: the arguments after "--".
  std::vector<std::string> program_args;

  std::string keys;       // --keys
  std::string keys_file;  // --keys-file
  uint32_t key_gap_ms = 50;
  uint32_t tail_ms = 500;

  std::string screenshot_path;
  std::string vram_path;
  std::string dump_path;
  std::string wav_path;  // the run's sound, 16-bit stereo at 48 kHz

  // --export SONG -o OUT: the song alone, rendered into OUT (WAV or FLAC by its
  // extension) for `loops` passes and then a fade of about `fade_s` seconds (0: none).
  bool export_song = false;
  std::string output_path;
  uint32_t loops = 2;
  uint32_t fade_s = 8;

  // The window's.
  unsigned scale = 0;  // 0: the largest that fits the screen
  Aspect aspect = Aspect::SQUARE;
  bool fullscreen = false;
  bool mute = false;
  bool verbose = false;  // how long the start took, on stderr
};

// The outcome of reading the command line: options to run with, or an exit right away
// with a message (help text to stdout with status 0, or one error line to stderr with
// STATUS_UNUSABLE).
struct EarlyExit {
  int status;
  std::string message;
};

using ParseResult = std::variant<HostOptions, EarlyExit>;

ParseResult parse_options(const std::vector<std::string>& args);

// The DOS command tail for the program: its arguments after one space each, as
// COMMAND.COM passes them ("" when there are none).
std::string command_tail(const std::vector<std::string>& program_args);

}  // namespace host
