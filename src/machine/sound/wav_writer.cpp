#include "machine/sound/wav_writer.h"

#include <array>
#include <vector>

#include "machine/machine.h"

namespace machine::sound {
namespace {

constexpr uint32_t HEADER_BYTES = 44;
constexpr uint64_t MAX_DATA_BYTES = 0xFFFFFFFFull - HEADER_BYTES + 8;
constexpr uint16_t CHANNELS = 2;
constexpr uint16_t BITS = 16;

void put16(std::vector<char>& out, uint16_t value) {
  out.push_back(char(value & 0xFF));
  out.push_back(char(value >> 8));
}

void put32(std::vector<char>& out, uint32_t value) {
  put16(out, uint16_t(value));
  put16(out, uint16_t(value >> 16));
}

void put_tag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

WavWriter::WavWriter(const std::string& path, uint32_t rate_hz)
    : path_(path), file_(path, std::ios::binary | std::ios::trunc), rate_hz_(rate_hz) {
  if (!file_) throw ConfigError("cannot create the WAV file " + path);
  write_header();
}

WavWriter::~WavWriter() { close(); }

void WavWriter::write_header() {
  std::vector<char> header;
  put_tag(header, "RIFF");
  put32(header, uint32_t(HEADER_BYTES - 8 + data_bytes_));
  put_tag(header, "WAVE");
  put_tag(header, "fmt ");
  put32(header, 16);
  put16(header, 1);  // integer PCM
  put16(header, CHANNELS);
  put32(header, rate_hz_);
  put32(header, rate_hz_ * CHANNELS * BITS / 8);
  put16(header, CHANNELS * BITS / 8);
  put16(header, BITS);
  put_tag(header, "data");
  put32(header, uint32_t(data_bytes_));
  file_.seekp(0);
  file_.write(header.data(), std::streamsize(header.size()));
  file_.seekp(0, std::ios::end);
}

void WavWriter::write(std::span<const int16_t> stereo) {
  if (!file_.is_open()) return;
  size_t frames = stereo.size() / 2;
  frames = size_t(std::min<uint64_t>(frames, (MAX_DATA_BYTES - data_bytes_) / 4));
  std::vector<char> bytes;
  bytes.reserve(frames * 4);
  for (size_t i = 0; i < 2 * frames; ++i) put16(bytes, uint16_t(stereo[i]));
  file_.write(bytes.data(), std::streamsize(bytes.size()));
  data_bytes_ += bytes.size();
}

void WavWriter::close() {
  if (!file_.is_open()) return;
  write_header();
  file_.close();
}

}  // namespace machine::sound
