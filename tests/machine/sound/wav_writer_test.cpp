// The WAV file: a header any player reads (RIFF, PCM, 2 channels, 48 kHz, 16 bits,
// the right sizes) and the frames as written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "machine/machine.h"
#include "machine/sound/wav_writer.h"
#include "support/temp_folder.h"

namespace machine::sound {
namespace {

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
std::string tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

TEST(WavWriter, WritesAHeaderAndTheFrames) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder / "out.wav";
  {
    WavWriter wav(path.string());
    std::vector<int16_t> first{1, -1, 32767, -32768};
    std::vector<int16_t> second{0x1234, -2};
    wav.write(first);
    wav.write(second);
    EXPECT_EQ(wav.frames_written(), 3u);
  }
  std::vector<uint8_t> b = read_file(path);
  ASSERT_EQ(b.size(), 44u + 12);
  EXPECT_EQ(tag(b, 0), "RIFF");
  EXPECT_EQ(u32(b, 4), 36u + 12);
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(u32(b, 16), 16u);
  EXPECT_EQ(u16(b, 20), 1);       // PCM
  EXPECT_EQ(u16(b, 22), 2);       // channels
  EXPECT_EQ(u32(b, 24), 48'000u);
  EXPECT_EQ(u32(b, 28), 192'000u);
  EXPECT_EQ(u16(b, 32), 4);
  EXPECT_EQ(u16(b, 34), 16);
  EXPECT_EQ(tag(b, 36), "data");
  EXPECT_EQ(u32(b, 40), 12u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 44, b.end()),
            (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0xFE, 0xFF}));
}

TEST(WavWriter, AnEmptyRunIsAValidEmptyFile) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder / "empty.wav";
  WavWriter wav(path.string());
  wav.close();
  std::vector<uint8_t> b = read_file(path);
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(u32(b, 4), 36u);
  EXPECT_EQ(u32(b, 40), 0u);
}

TEST(WavWriter, AFileThatCannotBeMadeIsAConfigError) {
  hervo::test::TempFolder folder;
  EXPECT_THROW(WavWriter((folder / "no/such/folder/x.wav").string()), ConfigError);
}

}  // namespace
}  // namespace machine::sound
