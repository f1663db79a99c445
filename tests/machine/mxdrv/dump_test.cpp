// The driver's section of the state dump, and a song playing since power-on.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "machine/core/sha1.h"
#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

// Adds host files for the preload option. They are removed in the destructor, so that a test left
// early by a failed assertion cleans up as well.
class DumpTest : public MxdrvTest {
 protected:
  std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("hervo-mxdrv-" + name);
    // The stream is a temporary: it is closed at the end of the statement, so the bytes are in the
    // file before a later `boot()` reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    files_.push_back(path);
    return path.string();
  }
  ~DumpTest() override {
    for (const auto& path : files_) std::filesystem::remove(path);
  }
  std::vector<std::filesystem::path> files_;
};

TEST_F(DumpTest, BeforeAnySong) {
  boot();
  nlohmann::json dump = m().state_json()["mxdrv"];
  EXPECT_EQ(dump["resident"], true);
  EXPECT_EQ(dump["version"], 206);
  EXPECT_TRUE(dump["loaded"].is_null());
  EXPECT_EQ(dump["loads"], nlohmann::json::array());
  EXPECT_EQ(dump["title"], "");
  EXPECT_EQ(dump["playing"], false);
  EXPECT_EQ(dump["timer_b"], 200);
  EXPECT_EQ(dump["assignment"], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(dump["base_assignment"], (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(dump["block"].size(), 32u);
  EXPECT_EQ(dump["work"].size(), 16u);
  EXPECT_EQ(dump["hook_owner"], "driver");
  EXPECT_EQ(dump["hook_suspended"], false);
  // Only calls through the interrupt are counted, and no program has run yet.
  EXPECT_EQ(dump["calls"], nlohmann::json::object());
}

TEST_F(DumpTest, ASongPlaying) {
  boot();
  MdxBuilder song;
  song.title("\x83\x65\x83\x58\x83\x67 song").pdx("bank");
  song.track(0).tempo(216).loop_point().note(0x30, 200).loop();
  std::vector<uint8_t> bytes = song.build();
  run([&] {
    ASSERT_TRUE(load(bytes));
    Regs regs = call(0x0C02);
    // Sets the tempo word in the work area before play. It is added to the song's tempo, so 216
    // becomes 210 in timer B, and it is signed: 0xFFFA shows as -6 in the dump.
    runtime::poke16(driver()->segment(), uint16_t(regs.bx + WORK_TEMPO), uint16_t(-6));
    play();
    // Long enough for the tempo command to take effect, too short to get round the loop of 200
    // ticks, so `loop_count` is still 0.
    run_for(NS_PER_S);
    call(0x0800);
    call(0x0800);
  });
  nlohmann::json dump = m().state_json()["mxdrv"];
  EXPECT_EQ(dump["loaded"]["bytes"], bytes.size());
  EXPECT_EQ(dump["loaded"]["sha1"], sha1_hex(bytes));
  EXPECT_EQ(dump["loads"], (std::vector<std::string>{sha1_hex(bytes)}));
  // The song holds its title in Shift-JIS; the dump gives it in UTF-8, as JSON needs.
  EXPECT_EQ(dump["title"], "テスト song");
  EXPECT_EQ(dump["pdx"], "bank");
  EXPECT_EQ(dump["playing"], true);
  EXPECT_EQ(dump["tempo_word"], -6);
  EXPECT_EQ(dump["timer_b"], 210);
  EXPECT_EQ(dump["work"][WORK_TIMER_B], 210);
  EXPECT_EQ(dump["loop_count"], 0);
  EXPECT_EQ(dump["ended"], false);
  EXPECT_EQ(dump["fading"], false);
  // The keys are the function numbers from AH in hex, whatever AL was: the 0C02h call counts under
  // "0C".
  EXPECT_EQ(dump["calls"], (nlohmann::json{{"02", 1}, {"04", 1}, {"08", 2}, {"0C", 1}}));
}

TEST_F(DumpTest, APreloadedSongPlaysFromPowerOn) {
  MdxBuilder song;
  song.title("left playing");
  song.track(0).loop_point().note(0x30, 2).loop();
  config_.mxdrv_preload = write_file("preload.mdx", song.build());
  boot();
  // The song is already playing, though no program has run and no play call was made.
  EXPECT_TRUE(driver()->sequencer().playing());
  run([&] {
    record_ticks();
    run_ticks(3);
  });
  // Its first tick comes once the program runs.
  EXPECT_EQ(key_on_ticks(0), (std::vector<size_t>{1, 3}));
  nlohmann::json dump = m().state_json()["mxdrv"];
  EXPECT_EQ(dump["title"], "left playing");
  EXPECT_EQ(dump["loads"].size(), 1u);
  // `record_ticks` makes two calls, 0E00h and 0E01h, which share one key. Preloading adds to
  // `loads` but not to `calls`.
  EXPECT_EQ(dump["calls"].size(), 1u);  // only the hook calls of this test
}

// A run of hours loads hundreds of songs: the dump keeps the last 64 and counts them all.
TEST_F(DumpTest, KeepsTheLastSongsLoadedAndCountsThemAll) {
  boot();
  std::vector<std::string> sha1s;
  run([&] {
    for (int i = 0; i < 70; ++i) {
      MdxBuilder song;
      // A title of its own gives each song its own hash, so the list below proves which songs were
      // kept and in what order: numbers 6 to 69.
      song.title("song " + std::to_string(i));
      song.track(0).note(0x30, 2);
      std::vector<uint8_t> bytes = song.build();
      ASSERT_TRUE(load(bytes));
      sha1s.push_back(sha1_hex(bytes));
    }
  });
  nlohmann::json dump = m().state_json()["mxdrv"];
  EXPECT_EQ(dump["loads"], std::vector<std::string>(sha1s.end() - 64, sha1s.end()));
  EXPECT_EQ(dump["load_count"], 70);
}

TEST_F(DumpTest, APreloadThatCannotBeUsedIsAConfigurationError) {
  config_.mxdrv_preload = "/nonexistent/song.mdx";
  EXPECT_THROW(boot(), ConfigError);
  // These bytes have no line end and no end of text, so no song can be found in them.
  config_.mxdrv_preload = write_file("bad.mdx", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'});
  EXPECT_THROW(boot(), ConfigError);
}

// Host files that are no song: named, not waited on, not read.
TEST_F(DumpTest, APreloadThatIsNoRegularFileIsNamedAndNotRead) {
  // The process number keeps two runs apart: `mkfifo` fails when the name is already there.
  std::string fifo =
      (std::filesystem::temp_directory_path() / ("hervo-mxdrv-fifo-" + std::to_string(getpid()))).string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  files_.push_back(fifo);
  // Opening a FIFO to read waits for a writer, and /dev/zero never ends, so the kind of file has
  // to be checked before either is opened.
  for (auto [path, why] : {std::pair{std::filesystem::temp_directory_path().string(), "a folder, not a file"},
                           {fifo, "not a regular file"},
                           {std::string("/dev/zero"), "not a regular file"}}) {
    config_.mxdrv_preload = path;
    try {
      boot();
      // Reached only when `boot()` did not throw. It notes the failure and lets the other paths be
      // tried.
      ADD_FAILURE() << "taken: " << path;
    } catch (const ConfigError& error) {
      EXPECT_EQ(std::string(error.what()), "the song to preload " + path + ": " + why);
    }
  }
}

// The song fills the buffer to its last byte, or passes it by one; a size that wraps
// in 32 bits gives no buffer at all, so a song of 2 MB is never copied past the
// machine's memory.
TEST_F(DumpTest, APreloadIsTakenUpToTheBuffersSize) {
  MdxBuilder song;
  song.track(0).loop_point().note(0x30, 2).loop();
  std::vector<uint8_t> bytes = song.build();
  config_.mxdrv_buffer_bytes = uint32_t(bytes.size() + 100);
  // Zeros fill the file up to the exact size of the buffer. They lie behind the song's data and do
  // not keep it from playing.
  bytes.resize(config_.mxdrv_buffer_bytes);
  config_.mxdrv_preload = write_file("full.mdx", bytes);
  boot();
  EXPECT_TRUE(driver()->sequencer().playing());
  bytes.push_back(0);
  config_.mxdrv_preload = write_file("over.mdx", bytes);
  EXPECT_THROW(boot(), ConfigError);

  bytes.resize(2'000'000);
  config_.mxdrv_preload = write_file("huge.mdx", bytes);
  // Taken as plain numbers both sizes are larger than the 2,000,000 bytes of the song, so
  // comparing the two would let it through. The size itself must be refused.
  for (uint32_t wrapping : {0xFFFFFFFFu, 0xFFFFFFF1u}) {
    config_.mxdrv_buffer_bytes = wrapping;
    EXPECT_THROW(boot(), ConfigError) << wrapping;
  }
}

}  // namespace
}  // namespace machine::mxdrv
