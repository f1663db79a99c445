// MXDRV's presence, version, memory and its calls that are not about playing.
#include <cstring>

#include "machine/mxdrv/mxdrv_fixture.h"

namespace machine::mxdrv {
namespace {

// Adds nothing to the fixture and boots nothing by itself: `config_` is read when the machine is
// built, so a test that changes it must do so before its own `boot()`.
class DriverTest : public MxdrvTest {};

TEST_F(DriverTest, IsFoundThroughItsVectorWithTheVersionInAhAl) {
  boot();
  run([&] {
    // A real mode vector is two words at 0000:4n, the offset first and the segment behind it. For
    // INT F1h that is 0x3C4 and 0x3C6.
    FarPtr vector{runtime::peek16(0, INT_MXDRV * 4 + 2), runtime::peek16(0, INT_MXDRV * 4)};
    char mark[6] = {};
    // Five letters go into a zeroed array of six, so the text is terminated for the comparison.
    runtime::copy_out(mark, {vector.seg, 0x100}, 5);
    EXPECT_STREQ(mark, "mxdrv");
    Regs regs = call(0xFF00);
    // AH holds the whole number and AL the hundredths: 2 and 6 give 206.
    EXPECT_EQ(regs.ah() * 100 + regs.al(), 206);
  });
}

TEST_F(DriverTest, OtherVersionsAndNoneAtAll) {
  config_.mxdrv_version = 205;
  boot();
  run([&] {
    Regs regs = call(0xFF00);
    EXPECT_EQ(regs.ah() * 100 + regs.al(), 205);
  });
  // An empty version means a machine without the driver. The second `boot()` replaces the machine
  // of the first, so nothing of version 205 is left in the vector.
  config_.mxdrv_version.reset();
  boot();
  EXPECT_EQ(driver(), nullptr);
  EXPECT_TRUE(m().cpu().vector(INT_MXDRV).is_null());
}

TEST_F(DriverTest, ItsMemoryLiesBelowThePrograms) {
  boot();
  uint16_t segment = driver()->segment();
  // Segments count paragraphs of 16 bytes. The resident part must reach at least over everything
  // in front of the song buffer and the buffer's default 65536 bytes.
  EXPECT_GE(m().resident_end(), segment + (SONG_BUFFER_OFFSET + 65536) / 16);
  run([&] { EXPECT_GE(runtime::program_segments().psp, m().resident_end()); });
}

TEST_F(DriverTest, TheSongBufferSizeInParagraphs) {
  // Sizes are rounded up to whole paragraphs: 1000 / 16 is 62.5 and gives 63, while 65536 and
  // 300000 divide evenly.
  for (auto [bytes, paragraphs] : {std::pair{65536u, 4096}, {1000u, 63}, {300000u, 18750}}) {
    config_.mxdrv_buffer_bytes = bytes;
    boot();
    run([&] { EXPECT_EQ(call(0x1200).bx, paragraphs) << bytes; });
  }
}

TEST_F(DriverTest, ABufferThatCannotBeGivenIsAConfigurationError) {
  // Also the sizes whose paragraphs or end wrap around in 32 bits.
  for (uint32_t bytes : {0u, 700u * 1024, 0x9FFF1u, 0xFFFFFFF1u, 0xFFFFFFFFu}) {
    // 0x9FFF1 rounds up to 0xA0000, the whole 640 KB, which leaves no room for anything else.
    // 0xFFFFFFF1 + 15 is 0 in 32 bits, so a careless rounding would give a buffer of no
    // paragraphs.
    config_.mxdrv_buffer_bytes = bytes;
    EXPECT_THROW(boot(), ConfigError) << bytes;
  }
}

TEST_F(DriverTest, TheDeviceTable) {
  boot();
  run([&] {
    uint16_t ds = runtime::program_segments().data;
    Regs regs;
    regs.ds = ds;
    regs.bx = 0x100;
    // Fills 32 entries of 8 bytes at DS:BX, 0x100 to 0x1FF here. AL is the highest device number
    // in use, as entry 0 is the "------" one.
    regs = call(0x0D02, regs);
    EXPECT_EQ(regs.al(), 11);
    std::vector<std::string> names;
    for (int device = 0; device < 32; ++device) {
      char name[8];
      runtime::copy_out(name, {ds, uint16_t(0x100 + 8 * device)}, 8);
      // `strnlen` stops at 8, since a name that fills its entry would have no terminator.
      names.emplace_back(name, strnlen(name, 8));
    }
    std::vector<std::string> expected = {"------", "OPM 1", "OPM 2", "OPM 3", "OPM 4", "OPM 5",
                                         "OPM 6",  "OPM 7", "OPM 8", "SSG 1", "SSG 2", "SSG 3"};
    // The entries from 12 on must be empty names.
    expected.resize(32);
    EXPECT_EQ(names, expected);

    auto read_assignment = [&](uint16_t ax) {
      Regs r;
      r.ds = ds;
      r.bx = 0x300;
      call(ax, r);
      std::array<uint8_t, 8> a;
      runtime::copy_out(a.data(), {ds, 0x300}, 8);
      return a;
    };
    // There are two assignments: 0D03h changes the one that 0D00h reads, 0D01h the one that 0D04h
    // reads. Each write is followed by reads of both, to show that the other stays as it was.
    auto send = [&](uint16_t ax, std::array<uint8_t, 8> a) {
      runtime::copy_in({ds, 0x310}, a.data(), 8);
      Regs r;
      r.ds = ds;
      r.bx = 0x310;
      call(ax, r);
    };
    std::array<uint8_t, 8> start = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(read_assignment(0x0D00), start);
    EXPECT_EQ(read_assignment(0x0D04), start);
    // Any assignment is taken, two parts on one device too.
    send(0x0D03, {9, 9, 0, 11, 1, 2, 3, 4});
    EXPECT_EQ(read_assignment(0x0D00), (std::array<uint8_t, 8>{9, 9, 0, 11, 1, 2, 3, 4}));
    EXPECT_EQ(read_assignment(0x0D04), start);
    send(0x0D01, {8, 7, 6, 5, 4, 3, 2, 1});
    EXPECT_EQ(read_assignment(0x0D04), (std::array<uint8_t, 8>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(read_assignment(0x0D00), (std::array<uint8_t, 8>{9, 9, 0, 11, 1, 2, 3, 4}));
  });
}

TEST_F(DriverTest, TheBlockIsKeptAndTheWorkAreaIsInTheDriversSegment) {
  boot();
  run([&] {
    uint16_t ds = runtime::program_segments().data;
    std::array<uint8_t, 32> block;
    // All 32 values differ, so a shifted or shortened copy would show. The block is read back to
    // another address, 0x240, so that the bytes sent cannot pass for the answer.
    for (int i = 0; i < 32; ++i) block[size_t(i)] = uint8_t(i * 3);
    runtime::copy_in({ds, 0x200}, block.data(), 32);
    Regs regs;
    regs.ds = ds;
    regs.bx = 0x200;
    call(0x0C01, regs);
    regs.bx = 0x240;
    call(0x0C00, regs);
    std::array<uint8_t, 32> back;
    runtime::copy_out(back.data(), {ds, 0x240}, 32);
    EXPECT_EQ(back, block);
    EXPECT_EQ(call(0x0C02).bx, WORK_OFFSET);
  });
}

TEST_F(DriverTest, TitleAndBankNameInTheDriversMemory) {
  boot();
  run([&] {
    // Before any song: an empty title.
    Regs regs = call(0x0800);
    EXPECT_EQ(regs.ds, driver()->segment());
    // Read as a little-endian word, 0x0A0D is the bytes 0D 0A: a line end with nothing in front of
    // it.
    EXPECT_EQ(runtime::peek16(regs.ds, regs.bx), 0x0A0D);

    ASSERT_TRUE(load(MdxBuilder().title("Song \x83\x65\x83\x58\x83\x67").pdx("dra00").build()));
    regs = call(0x0800);
    char title[32] = {};
    runtime::copy_out(title, regs.ds_bx(), 13);
    EXPECT_EQ(std::string(title, 13), "Song \x83\x65\x83\x58\x83\x67\r\n");
    regs = call(0x0900);
    EXPECT_EQ(regs.ds, driver()->segment());
    char pdx[8] = {};
    runtime::copy_out(pdx, regs.ds_bx(), 6);
    // The length is given because the text includes its terminating zero; without it the literal
    // would stop at five letters.
    EXPECT_EQ(std::string(pdx, 6), std::string("dra00\0", 6));
  });
}

TEST_F(DriverTest, ALongTitleIsCutAtAWholeCharacter) {
  boot();
  std::string title(253, 'x');
  title += "\x83\x65";  // 255 bytes: the last character does not fit
  run([&] {
    ASSERT_TRUE(load(MdxBuilder().title(title).build()));
    Regs regs = call(0x0800);
    std::string text(256, '\0');
    runtime::copy_out(text.data(), regs.ds_bx(), 256);
    // Keeping 254 bytes would leave the lead byte 0x83 without its second byte. So the whole
    // character goes, and 253 letters and the line end make 255.
    EXPECT_EQ(text.substr(0, 255), std::string(253, 'x') + "\r\n");
  });
}

TEST_F(DriverTest, StatusCalls) {
  boot();
  run([&] {
    ASSERT_TRUE(load(MdxBuilder().build()));
    Regs regs;
    regs.set_al(0);
    EXPECT_EQ(call(0x1000, regs).bx, 0);
    play();
    EXPECT_EQ(call(0x1000).bx, 1);
    // The song sets no tempo here, so this is the timer B value the driver starts with.
    EXPECT_EQ(call(0x1001).bx, 200);
    EXPECT_EQ(call(0x1002).bx, 0);
    EXPECT_EQ(call(0x1003).bx, 0);
  });
}

}  // namespace
}  // namespace machine::mxdrv
