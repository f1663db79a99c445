#pragma once
// A file that takes the run's sound: 16-bit stereo frames, interleaved left/right, as
// the mixer renders them. Each kind (WAV, FLAC) is made as an OutputFile, so a file
// that fails leaves whatever was at its name before.

#include <cstdint>
#include <span>

namespace machine::sound {

class SoundFile {
 public:
  // What becomes of a file never closed is each kind's own: a WAV file is closed as far
  // as it got, a FLAC file (complete only once closed) is dropped.
  virtual ~SoundFile() = default;

  // Throws OutputError; the file is then gone and every later call throws too.
  virtual void write(std::span<const int16_t> stereo) = 0;
  // Completes the file and puts it in place. Throws OutputError.
  virtual void close() = 0;

  virtual uint64_t frames_written() const = 0;
};

}  // namespace machine::sound
