#pragma once
// Writes 16-bit stereo PCM at 48 kHz into a RIFF WAVE file, made as an OutputFile:
// beside the target under a temporary name, renamed into place by close().
//
// The header's sizes are brought up to date about once a second of sound as the file
// grows, so even a file cut short by a crash plays up to there. The header keeps room
// (a JUNK chunk right after WAVE) for the ds64 chunk of RF64: when the data outgrows
// what a RIFF header can count (4 GiB), the file turns into RF64 in place and goes on.
// A target that cannot go back (a pipe) gets a header whose sizes say "as long as the
// stream".

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "machine/core/output_file.h"
#include "machine/sound/sound_file.h"

namespace machine::sound {

class WavWriter : public SoundFile {
 public:
  // The largest number a RIFF header's size fields hold: the file less 8 bytes.
  static constexpr uint64_t RIFF_LIMIT_BYTES = 0xFFFFFFFFu;
  // Header, JUNK (or ds64), fmt and the data chunk's head.
  static constexpr uint32_t HEADER_BYTES = 80;
  using Header = std::array<uint8_t, HEADER_BYTES>;

  // Throws OutputError when the file cannot be made. `riff_limit_bytes` is the largest
  // RIFF size before the switch to RF64 (smaller only to try the switch).
  explicit WavWriter(const std::string& path, uint32_t rate_hz = 48'000,
                     uint64_t riff_limit_bytes = RIFF_LIMIT_BYTES);
  // Closes the file when close() was not called; a failure then goes unreported.
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void write(std::span<const int16_t> stereo) override;
  // The final header, and the file into place.
  void close() override;

  uint64_t frames_written() const override { return data_bytes_ / 4; }

 private:
  // For what has been written so far.
  Header header() const;
  void update_header();

  std::optional<OutputFile> file_;
  uint32_t rate_hz_;
  uint64_t riff_limit_bytes_;
  uint64_t data_bytes_ = 0;
  uint64_t header_frames_ = 0;  // what the header says
};

}  // namespace machine::sound
