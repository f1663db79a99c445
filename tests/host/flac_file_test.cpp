// The FLAC file: what libFLAC's own decoder reads back is exactly what was written,
// with the stream's length and MD5 sum filled in; an empty run is a valid empty
// stream; a pipe gets a stream of unknown length; a file that fails leaves the earlier
// one and nothing of ours.
#include "host/flac_file.h"

#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace host {
namespace {

using machine::OutputError;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const hervo::test::TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// What libFLAC's decoder makes of a stream held in memory.
struct Decoded {
  bool ok = false;
  unsigned channels = 0, bits = 0, rate_hz = 0;
  uint64_t total_frames = 0;  // as STREAMINFO says: 0 for unknown
  bool has_md5 = false;
  std::vector<int16_t> stereo;
};

class Decoding {
 public:
  explicit Decoding(std::string bytes) : bytes_(std::move(bytes)) {}

  Decoded run() {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    bool ok = FLAC__stream_decoder_init_stream(decoder, on_read, nullptr, nullptr, nullptr, nullptr, on_write,
                                               on_metadata, on_error, this) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    ok = ok && FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // The MD5 sum is checked here, when the stream has one.
    ok = FLAC__stream_decoder_finish(decoder) && ok;
    FLAC__stream_decoder_delete(decoder);
    out_.ok = ok && !error_;
    return out_;
  }

 private:
  static FLAC__StreamDecoderReadStatus on_read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                               void* self) {
    auto& d = *static_cast<Decoding*>(self);
    size_t n = std::min(*bytes, d.bytes_.size() - d.at_);
    std::memcpy(buffer, d.bytes_.data() + d.at_, n);
    d.at_ += n;
    *bytes = n;
    return n ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }
  static FLAC__StreamDecoderWriteStatus on_write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const channels[], void* self) {
    auto& d = *static_cast<Decoding*>(self);
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
      for (unsigned c = 0; c < frame->header.channels; ++c) d.out_.stereo.push_back(int16_t(channels[c][i]));
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }
  static void on_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self) {
    if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    auto& out = static_cast<Decoding*>(self)->out_;
    const FLAC__StreamMetadata_StreamInfo& info = block->data.stream_info;
    out.channels = info.channels;
    out.bits = info.bits_per_sample;
    out.rate_hz = info.sample_rate;
    out.total_frames = info.total_samples;
    out.has_md5 = std::any_of(std::begin(info.md5sum), std::end(info.md5sum), [](uint8_t b) { return b != 0; });
  }
  static void on_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self) {
    static_cast<Decoding*>(self)->error_ = true;
  }

  std::string bytes_;
  size_t at_ = 0;
  bool error_ = false;
  Decoded out_;
};

Decoded decode(const std::string& bytes) { return Decoding(bytes).run(); }

// Both extremes, silence, a step and noise, so every predictor libFLAC tries gets
// something to get wrong.
std::vector<int16_t> sound(size_t frames) {
  std::vector<int16_t> stereo(2 * frames);
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i) {
    noise = noise * 1103515245u + 12345u;
    int16_t left = i < 100 ? int16_t(i % 2 ? 32767 : -32768) : int16_t(noise >> 16);
    int16_t right = i < frames / 2 ? 0 : int16_t(i % 4800 < 2400 ? 20000 : -20000);
    stereo[2 * i] = left;
    stereo[2 * i + 1] = right;
  }
  return stereo;
}

TEST(FlacFile, DecodesToExactlyTheFramesWrittenWithTheirLengthAndSum) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder / "a.flac";
  std::vector<int16_t> frames = sound(20'000);
  {
    FlacFile flac(path.string());
    // Pieces of the mixer's odd sizes, across libFLAC's blocks.
    size_t at = 0;
    for (size_t piece : {960u, 1u, 4096u, 7000u, 333u}) {
      flac.write(std::span(frames).subspan(2 * at, 2 * piece));
      at += piece;
    }
    flac.write(std::span(frames).subspan(2 * at));
    EXPECT_EQ(flac.frames_written(), 20'000u);
    flac.close();
  }
  Decoded decoded = decode(read_file(path));
  EXPECT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.channels, 2u);
  EXPECT_EQ(decoded.bits, 16u);
  EXPECT_EQ(decoded.rate_hz, 48'000u);
  EXPECT_EQ(decoded.total_frames, 20'000u);
  EXPECT_TRUE(decoded.has_md5);
  EXPECT_EQ(decoded.stereo, frames);
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"a.flac"});
}

TEST(FlacFile, AnEmptyRunIsAValidEmptyStream) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder / "empty.flac";
  FlacFile(path.string()).close();
  Decoded decoded = decode(read_file(path));
  EXPECT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.rate_hz, 48'000u);
  EXPECT_EQ(decoded.total_frames, 0u);
  EXPECT_TRUE(decoded.stereo.empty());
}

// A pipe cannot go back to the head: the stream says its length is unknown and still
// decodes to every frame.
TEST(FlacFile, APipeGetsAStreamOfUnknownLength) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::vector<int16_t> frames = sound(3000);
  {
    FlacFile flac("/dev/fd/" + std::to_string(ends[1]));
    flac.write(frames);
    flac.close();
  }
  close(ends[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  close(ends[0]);
  Decoded decoded = decode(bytes);
  EXPECT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.total_frames, 0u);
  EXPECT_EQ(decoded.stereo, frames);
}

TEST(FlacFile, AnUnfinishedFileLeavesTheEarlierOneAndNothingOfOurs) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder.add_file("old.flac", "the earlier recording");
  {
    FlacFile flac(path.string());
    flac.write(sound(10'000));
  }
  EXPECT_EQ(read_file(path), "the earlier recording");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"old.flac"});
}

TEST(FlacFile, AFileThatCannotBeMadeIsAnOutputErrorNamingIt) {
  hervo::test::TempFolder folder;
  std::string path = (folder / "no/such/folder/x.flac").string();
  try {
    FlacFile flac(path);
    ADD_FAILURE() << "no error";
  } catch (const OutputError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
  EXPECT_TRUE(names_in(folder).empty());
}

// A write that the file system refuses part way (here a file size limit, as a full
// disk would): the error names the file, later calls fail too, the earlier file is as
// it was and nothing of ours is left.
TEST(FlacFile, AFailedWriteIsReportedAndLeavesTheEarlierFile) {
  hervo::test::TempFolder folder;
  std::filesystem::path path = folder.add_file("old.flac", "the earlier recording");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16'384, 16'384};
    setrlimit(RLIMIT_FSIZE, &limit);
    FlacFile flac(path.string());
    std::vector<int16_t> piece = sound(960);
    int status = 1;
    try {
      for (int i = 0; i < 100; ++i) flac.write(piece);
    } catch (const OutputError& error) {
      status = std::string(error.what()).find(path.string()) != std::string::npos ? 0 : 2;
    }
    auto throws = [](auto call) {
      try {
        call();
      } catch (const OutputError&) {
        return true;
      }
      return false;
    };
    if (status == 0 && !(throws([&] { flac.write(piece); }) && throws([&] { flac.close(); }))) status = 3;
    _exit(status);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: the message does not name the file, 3: a later call did not fail";
  EXPECT_EQ(read_file(path), "the earlier recording");
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"old.flac"});
}

}  // namespace
}  // namespace host
