// The WAV file: a header any player reads (RIFF, PCM, 2 channels, 48 kHz, 16 bits,
// the right sizes) and the frames as written; sizes that stay right while it grows,
// RF64 past what RIFF can count, and a failed write that leaves the old file alone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "machine/sound/wav_writer.h"
#include "support/temp_folder.h"

namespace machine::sound {
namespace {

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint64_t le(const std::vector<uint8_t>& b, size_t at, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) v |= uint64_t(b[at + i]) << (8 * i);
  return v;
}
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return uint32_t(le(b, at, 4)); }
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(le(b, at, 2)); }
std::string tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

std::vector<std::string> names_in(const hervo::test::TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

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
  ASSERT_EQ(b.size(), 80u + 12);
  EXPECT_EQ(tag(b, 0), "RIFF");
  EXPECT_EQ(u32(b, 4), 72u + 12);
  EXPECT_EQ(tag(b, 8), "WAVE");
  // Room for the ds64 chunk that RF64 would need.
  EXPECT_EQ(tag(b, 12), "JUNK");
  EXPECT_EQ(u32(b, 16), 28u);
  EXPECT_EQ(tag(b, 48), "fmt ");
  EXPECT_EQ(u32(b, 52), 16u);
  EXPECT_EQ(u16(b, 56), 1);       // PCM
  EXPECT_EQ(u16(b, 58), 2);       // channels
  EXPECT_EQ(u32(b, 60), 48'000u);
  EXPECT_EQ(u32(b, 64), 192'000u);
  EXPECT_EQ(u16(b, 68), 4);
  EXPECT_EQ(u16(b, 70), 16);
  EXPECT_EQ(tag(b, 72), "data");
  EXPECT_EQ(u32(b, 76), 12u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 80, b.end()),
            (std::vector<uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0xFE, 0xFF}));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.wav"});
}

TEST(WavWriter, AnEmptyRunIsAValidEmptyFile) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder / "empty.wav";
  WavWriter wav(path.string());
  wav.close();
  std::vector<uint8_t> b = read_file(path);
  ASSERT_EQ(b.size(), 80u);
  EXPECT_EQ(u32(b, 4), 72u);
  EXPECT_EQ(u32(b, 76), 0u);
}

// While it runs, the file is beside the target under a name of its own, and its header
// is never more than a second of sound behind.
TEST(WavWriter, TheHeaderKeepsUpWhileTheFileGrows) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder / "grow.wav";
  WavWriter wav(path.string());
  std::vector<int16_t> piece(2 * 960, 7);  // 20 ms
  for (int i = 0; i < 130; ++i) wav.write(piece);  // 2.6 s
  EXPECT_FALSE(std::filesystem::exists(path));
  std::vector<std::string> names = names_in(folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind(".grow.wav.", 0), 0u) << names[0];
  std::vector<uint8_t> b = read_file(folder / names[0]);
  ASSERT_EQ(b.size(), 80u + 130 * 960 * 4);
  uint32_t data = u32(b, 76);
  EXPECT_EQ(u32(b, 4), 72u + data);
  EXPECT_EQ(data % 4, 0u);
  EXPECT_LE(data, b.size() - 80);
  EXPECT_GE(data / 4, 130u * 960 - 48'000);
  wav.close();
  EXPECT_EQ(u32(read_file(path), 76), 130u * 960 * 4);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"grow.wav"});
}

// The limit stands in for RIFF's 4 GiB, which the test does not write.
TEST(WavWriter, PastWhatRiffCanCountTheFileBecomesRf64AndGoesOn) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder / "long.wav";
  constexpr uint64_t LIMIT = 72 + 400;  // 100 frames fit
  std::vector<int16_t> frames;
  for (int i = 0; i < 2 * 150; ++i) frames.push_back(int16_t(i * 101));
  {
    WavWriter wav(path.string(), 48'000, LIMIT);
    wav.write(std::span(frames).first(2 * 100));
    wav.close();
    std::vector<uint8_t> b = read_file(path);
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(u32(b, 4), LIMIT);
  }
  WavWriter wav(path.string(), 48'000, LIMIT);
  wav.write(frames);
  wav.close();
  std::vector<uint8_t> b = read_file(path);
  ASSERT_EQ(b.size(), 80u + 600);
  EXPECT_EQ(tag(b, 0), "RF64");
  EXPECT_EQ(u32(b, 4), 0xFFFFFFFFu);
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "ds64");
  EXPECT_EQ(u32(b, 16), 28u);
  EXPECT_EQ(le(b, 20, 8), 72u + 600);  // RIFF size
  EXPECT_EQ(le(b, 28, 8), 600u);       // data size
  EXPECT_EQ(le(b, 36, 8), 150u);       // frames
  EXPECT_EQ(u32(b, 44), 0u);           // no table
  EXPECT_EQ(tag(b, 48), "fmt ");
  EXPECT_EQ(tag(b, 72), "data");
  EXPECT_EQ(u32(b, 76), 0xFFFFFFFFu);
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(int16_t(u16(b, 80 + 2 * i)), frames[i]) << i;
}

TEST(WavWriter, AFileThatCannotBeMadeIsAnOutputError) {
  hervo::test::TempFolder folder;
  EXPECT_THROW(WavWriter((folder / "no/such/folder/x.wav").string()), OutputError);
}

// A write that the file system refuses part way (here a file size limit, as a full
// disk would): the error names the file, the earlier file is as it was and nothing of
// ours is left.
TEST(WavWriter, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder.add_file("old.wav", "the earlier recording");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16'384, 16'384};
    setrlimit(RLIMIT_FSIZE, &limit);
    int status = 1;
    try {
      WavWriter wav(path.string());
      std::vector<int16_t> piece(2 * 960, 7);
      for (int i = 0; i < 100; ++i) wav.write(piece);
    } catch (const OutputError& error) {
      status = std::string(error.what()).find(path.string()) != std::string::npos ? 0 : 2;
    }
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: the message does not name the file";
  std::vector<uint8_t> b = read_file(path);
  EXPECT_EQ(std::string(b.begin(), b.end()), "the earlier recording");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"old.wav"});
}

}  // namespace
}  // namespace machine::sound
