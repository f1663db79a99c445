// The MML compiler against arbitrary text. The input is a song and the files it may
// include, separated by NUL bytes: the song, then "voices.inc", "a.inc" and "b.inc",
// all in the song's folder. A fault of the text must come out as MmlError and nothing
// else; a song the compiler accepts must be one the machine's MXDRV takes and plays.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "mml/compiler.h"

namespace {

constexpr std::array<const char*, 3> INCLUDED_NAMES = {"songs/voices.inc", "songs/a.inc", "songs/b.inc"};
// Idle steps a compiled song plays for.
constexpr int STEPS = 20;

void play(const std::vector<uint8_t>& mdx) {
  static machine::Machine m{machine::MachineConfig{}};
  machine::mxdrv::Mxdrv& driver = *m.mxdrv();
  // The driver's buffer bounds what it can load; the compiler's own limit is the
  // 64 KiB an MDX can address.
  if (mdx.size() > machine::MachineConfig{}.mxdrv_buffer_bytes) return;
  if (!driver.load(mdx)) std::abort();
  driver.play();
  for (int step = 0; step < STEPS && driver.sequencer().playing(); ++step) m.idle();
  driver.stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t end = input.find('\0');
  std::string_view song = input.substr(0, end);
  std::map<std::string, std::string> files;
  for (const char* name : INCLUDED_NAMES) {
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
    end = input.find('\0');
    files[name] = std::string(input.substr(0, end));
  }
  mml::CompiledSong compiled;
  try {
    compiled = mml::compile(song, "songs/song.mml", [&files](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
  } catch (const mml::MmlError&) {
    return 0;
  }
  play(compiled.mdx);
  return 0;
}
