#pragma once
// Writes 16-bit stereo PCM at 48 kHz into a RIFF WAVE file. The header's sizes are
// brought up to date on close (and by the destructor), so a closed file always plays.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace machine::sound {

class WavWriter {
 public:
  // Throws machine::ConfigError when the file cannot be created.
  explicit WavWriter(const std::string& path, uint32_t rate_hz = 48'000);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Interleaved left/right frames. Past the 4 GiB limit of the format the rest is
  // dropped.
  void write(std::span<const int16_t> stereo);
  void close();

  uint64_t frames_written() const { return data_bytes_ / 4; }

 private:
  void write_header();

  std::string path_;
  std::ofstream file_;
  uint32_t rate_hz_;
  uint64_t data_bytes_ = 0;
};

}  // namespace machine::sound
