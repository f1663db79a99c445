#include "machine/sound/wav_writer.h"

#include <algorithm>
#include <vector>

namespace machine::sound {
namespace {

// 0 "RIFF" or "RF64", 4 size (the file less 8; FFFFFFFFh in RF64), 8 "WAVE"
// 12 "JUNK" or "ds64", 16 28: RIFF size (64 bits), data size (64), frames (64), an
//    empty table (32)
// 48 "fmt " 16: PCM, channels, rate, bytes a second, bytes a frame, bits
// 72 "data", 76 size (FFFFFFFFh in RF64), 80 the frames
constexpr uint32_t DS64_BYTES = 28;
constexpr uint32_t UNKNOWN_SIZE = 0xFFFFFFFFu;
constexpr uint16_t CHANNELS = 2;
constexpr uint16_t BITS = 16;

void put(WavWriter::Header& header, size_t at, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) header[at + i] = uint8_t(value >> (8 * i));
}

void put_tag(WavWriter::Header& header, size_t at, const char* tag) { std::copy(tag, tag + 4, header.begin() + long(at)); }

}  // namespace

WavWriter::WavWriter(const std::string& path, uint32_t rate_hz, uint64_t riff_limit_bytes)
    : rate_hz_(rate_hz), riff_limit_bytes_(riff_limit_bytes) {
  file_.emplace(path);
  file_->write(header());
}

WavWriter::~WavWriter() {
  try {
    close();
  } catch (const OutputError&) {
  }
}

WavWriter::Header WavWriter::header() const {
  uint64_t riff_bytes = HEADER_BYTES - 8 + data_bytes_;
  // A stream is written once, before its length is known.
  bool streamed = !file_->seekable();
  bool rf64 = !streamed && riff_bytes > riff_limit_bytes_;
  uint32_t riff_field = streamed || rf64 ? UNKNOWN_SIZE : uint32_t(riff_bytes);
  uint32_t data_field = streamed || rf64 ? UNKNOWN_SIZE : uint32_t(data_bytes_);
  Header header{};
  put_tag(header, 0, rf64 ? "RF64" : "RIFF");
  put(header, 4, riff_field, 4);
  put_tag(header, 8, "WAVE");
  put_tag(header, 12, rf64 ? "ds64" : "JUNK");
  put(header, 16, DS64_BYTES, 4);
  if (rf64) {
    put(header, 20, riff_bytes, 8);
    put(header, 28, data_bytes_, 8);
    put(header, 36, frames_written(), 8);
  }
  put_tag(header, 48, "fmt ");
  put(header, 52, 16, 4);
  put(header, 56, 1, 2);  // integer PCM
  put(header, 58, CHANNELS, 2);
  put(header, 60, rate_hz_, 4);
  put(header, 64, rate_hz_ * CHANNELS * BITS / 8, 4);
  put(header, 68, CHANNELS * BITS / 8, 2);
  put(header, 70, BITS, 2);
  put_tag(header, 72, "data");
  put(header, 76, data_field, 4);
  return header;
}

void WavWriter::update_header() {
  file_->write_at(0, header());
  header_frames_ = frames_written();
}

void WavWriter::write(std::span<const int16_t> stereo) {
  if (!file_) throw OutputError("the WAV file is already closed");
  size_t frames = stereo.size() / 2;
  std::vector<uint8_t> bytes(frames * 4);
  for (size_t i = 0; i < 2 * frames; ++i) {
    bytes[2 * i] = uint8_t(stereo[i]);
    bytes[2 * i + 1] = uint8_t(uint16_t(stereo[i]) >> 8);
  }
  file_->write(bytes);
  data_bytes_ += bytes.size();
  if (file_->seekable() && frames_written() - header_frames_ >= rate_hz_) update_header();
}

void WavWriter::close() {
  if (!file_) return;
  if (file_->seekable()) update_header();
  file_->commit();
  file_.reset();
}

}  // namespace machine::sound
