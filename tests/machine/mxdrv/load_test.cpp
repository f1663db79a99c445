// Function 02h: what MXDRV takes into its song buffer and what it refuses with carry.
#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

using Bytes = std::vector<uint8_t>;

// Title "t", no bank: the body starts at offset 5.
constexpr size_t BODY = 5;

// The song that the refusal cases spoil, one place at a time. Its short title and missing bank
// name keep the body at `BODY`, which the patches count on.
Bytes valid_song() {
  MdxBuilder song;
  song.title("t").voice(1);
  song.track(0).voice(1).note(0x30, 4).loop_point().rest(4).loop();
  return song.build();
}

// Words in a song have the high byte first. The caller must leave room for both bytes.
void put_word(Bytes& bytes, size_t at, uint16_t value) {
  bytes[at] = uint8_t(value >> 8);
  bytes[at + 1] = uint8_t(value);
}

struct RefusalCase {
  const char* name;
  Bytes song;
};

// Each case breaks one part of the layout in the order it is read: the text, the bank name, the
// header with its offsets, then the tracks themselves.
std::vector<RefusalCase> refusal_cases() {
  std::vector<RefusalCase> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"no end of text", {'t', 0x0D, 0x0A, 'x', 0, 0, 0x14}});
  cases.push_back({"no end of the bank name", {'t', 0x0D, 0x0A, 0x1A, 'd', 'r', 'a'}});
  cases.push_back({"no header", {'t', 0x0D, 0x0A, 0x1A, 0, 0x00}});
  Bytes few = valid_song();
  put_word(few, BODY + 2, 0x0006);  // the header would be two tracks long
  cases.push_back({"too few tracks", few});
  Bytes past = valid_song();
  // The header is the voice table's offset and then one word for each track, so this is the word
  // of track 3.
  put_word(past, BODY + 2 + 2 * 3, 0x7000);
  cases.push_back({"a track past the end", past});
  Bytes voices_past = valid_song();
  put_word(voices_past, BODY, 0x7000);
  cases.push_back({"the voice table past the end", voices_past});
  MdxBuilder missing;
  missing.voice(1);
  // The song has voice 1 only. The tracks are looked through on loading, so the missing voice is
  // found before anything plays.
  missing.track(2).voice(7).note(0x30, 1).end();
  cases.push_back({"a voice the table does not hold", missing.build()});
  Bytes cut = valid_song();
  cut.resize(cut.size() - 27 - 3);  // no voice table, and the loop jump cut off
  // Offsets count from the body, hence the subtraction. The old value would now lie past the end,
  // and the song would be refused for its voice table instead.
  put_word(cut, BODY, uint16_t(cut.size() - BODY));
  cases.push_back({"a track cut off", cut});
  return cases;
}

class LoadTest : public MxdrvTest {
 protected:
  void SetUp() override { boot(); }
};

// After every refusal the hash must still be that of the first song, and at the end that song must
// play: a refused one may not touch the buffer or the list of loads.
TEST_F(LoadTest, RefusesWhatItCannotPlayAndKeepsTheSongItHad) {
  run([&] {
    ASSERT_TRUE(load(valid_song()));
    std::string sha1 = driver()->state_json()["loaded"]["sha1"];
    for (const RefusalCase& c : refusal_cases()) {
      EXPECT_FALSE(load(c.song)) << c.name;
      EXPECT_EQ(driver()->state_json()["loaded"]["sha1"], sha1) << c.name;
    }
    EXPECT_EQ(driver()->state_json()["loads"].size(), 1u);
    play();
    EXPECT_TRUE(driver()->sequencer().playing());
  });
}

TEST_F(LoadTest, ASongLargerThanTheBufferIsRefused) {
  config_.mxdrv_buffer_bytes = 200;
  // `SetUp` has already booted with the default buffer; the new size needs a new machine.
  boot();
  MdxBuilder song;
  for (int i = 0; i < 200; ++i) song.track(0).rest(1);
  song.track(0).end();
  Bytes bytes = song.build();
  ASSERT_GT(bytes.size(), 200u);
  run([&] {
    EXPECT_FALSE(load(bytes));
    Bytes small = MdxBuilder().build();
    ASSERT_LE(small.size(), 200u);
    // A refusal leaves the driver ready for the next song, which fits.
    EXPECT_TRUE(load(small));
  });
}

TEST_F(LoadTest, TheBodyMayStartAtAnOddPlaceAndTheTitleEndsAtTheFirstLineEnd) {
  MdxBuilder song;
  song.title("ab\ncd").pdx("odd");
  song.track(0).loop_point().note(0x30, 2).loop();
  Bytes bytes = song.build();
  run([&] {
    ASSERT_TRUE(load(bytes));
    record_ticks();
    play();
    run_ticks(3);
    Regs regs = call(0x0800);
    char title[4];
    runtime::copy_out(title, regs.ds_bx(), 4);
    // The line feed inside the title ends it, and the driver puts a full CR LF there. The song's
    // data is still found behind the whole text, as the key ons show.
    EXPECT_EQ(std::string(title, 4), "ab\r\n");
  });
  EXPECT_EQ(key_on_ticks(0), (std::vector<size_t>{1, 3}));
}

TEST_F(LoadTest, LoadingStopsTheSongThatPlays) {
  Bytes song = valid_song();
  run([&] {
    ASSERT_TRUE(load(song));
    play();
    ASSERT_TRUE(driver()->sequencer().playing());
    // The same song again is a load like any other: it stops the playing and is counted a second
    // time.
    ASSERT_TRUE(load(song));
    EXPECT_FALSE(driver()->sequencer().playing());
    EXPECT_EQ(driver()->state_json()["loads"].size(), 2u);
  });
}

}  // namespace
}  // namespace machine::mxdrv
