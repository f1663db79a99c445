// ZINDO as DOS programs see it: the header behind the INT F4h vector, the work area
// with its bench words, the settings calls and the sample slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/core/sha1.h"
#include "machine/machine.h"
#include "machine/zindo/zindo.h"
#include "runtime/cpu.h"

namespace machine::zindo {
namespace {

// Calls ZINDO through its interrupt from inside run_program, keeps the returned registers in
// locals captured by reference, and compares them, the state_json dump, the sample store and raw
// memory with what is expected. The settings calls carry their number in AL with AH at 0; the
// sample calls carry it in AH and the slot in AL. A sample is built by one or more appends and
// finished by a register call, and only then can it be played. The bench tests need no interrupt:
// they write the work area's words and move the machine's clock.
constexpr uint8_t APPEND = 0x05;
constexpr uint8_t DISCARD = 0x04;
constexpr uint8_t REGISTER = 0x06;
constexpr uint8_t CLEAR = 0x09;

// DX serves both ways: it carries the value to set and, in the returned registers, the value read.
Regs call(uint16_t ax, uint16_t dx = 0, uint16_t cx = 0) {
  Regs r;
  r.ax = ax;
  r.dx = dx;
  r.cx = cx;
  runtime::int86(ZINDO_VECTOR, r);
  return r;
}

// Function 05h and slot 100 give 0564h. The cast keeps the slot inside AL, so it cannot spill into
// the function number.
uint16_t ax_of(uint8_t function, int slot) { return uint16_t(function << 8 | uint8_t(slot)); }

// Appends `bytes` to `slot` from the program's data segment, as the selector does;
// returns AL.
uint8_t append(int slot, const std::vector<uint8_t>& bytes) {
  // The block is first copied to the program's transfer area, because the call takes a DS:SI
  // pointer and a length in CX; a block must therefore stay below 64 KiB. AL is 0 when the block
  // was taken and something else when it was refused.
  runtime::ProgramSegments seg = runtime::program_segments();
  FarPtr at{seg.data, seg.transfer};
  runtime::copy_in(at, bytes.data(), bytes.size());
  Regs r;
  r.ax = ax_of(APPEND, slot);
  r.ds = at.seg;
  r.si = at.off;
  r.cx = uint16_t(bytes.size());
  runtime::int86(ZINDO_VECTOR, r);
  return r.al();
}

// The width goes in CH: 0 makes a 16-bit sample, 1 an 8-bit one, and 2 is refused. The remaining
// registers are the same for every slot here.
uint8_t register_slot(int slot, uint8_t width) {
  Regs r;
  r.ax = ax_of(REGISTER, slot);
  r.dx = 0x0101;
  r.bx = 0x4000;
  r.cx = uint16_t(width << 8 | 1);
  runtime::int86(ZINDO_VECTOR, r);
  return r.al();
}

// Seed 1 gives 1, 8, 15 and so on, modulo 256. As 7 is odd, the values repeat only after 256
// bytes, so blocks that are swapped, shifted or taken from another seed show up in a comparison or
// a hash.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
  return bytes;
}

MachineConfig config_with(uint32_t capacity_bytes) {
  MachineConfig config;
  config.zindo_capacity_bytes = capacity_bytes;
  return config;
}

// Finds a slot by its number, since the dump lists only slots that hold data. The dump is kept in
// a local because the loop refers into it.
nlohmann::json slot_json(Machine& m, int slot) {
  nlohmann::json state = m.zindo()->state_json();
  for (const nlohmann::json& entry : state["slots"]) {
    if (entry["slot"] == slot) return entry;
  }
  // A JSON null, which the tests compare with nullptr to say that the slot is not listed.
  return nullptr;
}

// --- presence --------------------------------------------------------------------

struct VersionCase {
  // The header holds the version as two plain binary bytes, hundreds and remainder: 206 is 2 and
  // 6, and 80 is 0 and 80.
  unsigned version;
  uint8_t a, b;
};

class Header : public testing::TestWithParam<VersionCase> {};

TEST_P(Header, TheVectorLeadsToTheSignatureAndTheVersionBytes) {
  MachineConfig config;
  config.zindo_version = GetParam().version;
  Machine m(config);
  std::string signature;
  uint8_t a = 0, b = 0;
  m.run_program(
      [&] {
        // An interrupt vector is four bytes, offset word first and segment word after it; for F4h
        // they begin at 3D0h in segment 0.
        FarPtr entry{runtime::peek16(0, ZINDO_VECTOR * 4 + 2), runtime::peek16(0, ZINDO_VECTOR * 4)};
        // The signature takes bytes 3 to 7 from the entry point and the version bytes 9 and 10, so
        // programs that look for ZINDO depend on these fixed distances.
        for (uint16_t i = 0; i < 5; ++i) signature.push_back(char(runtime::peek8(entry + uint16_t(3 + i))));
        a = runtime::peek8(entry + 9);
        b = runtime::peek8(entry + 10);
        return 0;
      },
      "");
  EXPECT_EQ(signature, "ZINDO");
  EXPECT_EQ(a, GetParam().a);
  EXPECT_EQ(b, GetParam().b);
  EXPECT_EQ(m.zindo()->state_json()["version"], GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Versions, Header,
                         testing::Values(VersionCase{100, 1, 0}, VersionCase{80, 0, 80}, VersionCase{79, 0, 79},
                                         VersionCase{206, 2, 6}));

TEST(Presence, WithoutZindoTheVectorStaysEmpty) {
  MachineConfig config;
  // A default config has a ZINDO, so a machine without one needs the version removed.
  config.zindo_version.reset();
  Machine m(config);
  EXPECT_EQ(m.zindo(), nullptr);
  EXPECT_TRUE(m.cpu().vector(ZINDO_VECTOR).is_null());
}

TEST(Presence, AVersionTheHeaderCannotHoldIsRefused) {
  MachineConfig config;
  config.zindo_version = ZINDO_VERSION_MAX + 1;
  EXPECT_THROW(Machine{config}, ConfigError);
}

TEST(Presence, ASampleMemoryLargerThanTheMachineCanAddressIsRefused) {
  EXPECT_NO_THROW(Machine{config_with(ZINDO_CAPACITY_BYTES_MAX)});
  // One past the limit tests the boundary; the largest 32-bit value tests that the check does not
  // wrap when it calculates with the size.
  for (uint32_t bytes : {ZINDO_CAPACITY_BYTES_MAX + 1, UINT32_MAX}) EXPECT_THROW(Machine{config_with(bytes)}, ConfigError) << bytes;
}

TEST(WorkArea, HasThirtyTwoBytesInFrontAndOneHundredTwentyEightFromItInZindosOwnMemory) {
  Machine m({});
  uint16_t offset = 0;
  m.run_program(
      [&] {
        offset = call(0x0012).dx;
        return 0;
      },
      "");
  EXPECT_EQ(offset, ZINDO_WORK_OFFSET);
  uint16_t seg = m.zindo()->segment();
  // The area is the half-open range of 32 + 128 = 160 bytes around the offset from call 12h. The
  // words in front of it are part of the interface too: the bench tests use the two just below the
  // offset.
  uint32_t begin = FarPtr{seg, uint16_t(offset - 32)}.linear();
  uint32_t end = FarPtr{seg, uint16_t(offset + 128)}.linear();
  // The header ends with the second version byte at offset 10, so the area may start at 11 at the
  // earliest.
  EXPECT_GE(begin, (FarPtr{seg, 11}.linear())) << "overlaps the header";
  // resident_end counts 16-byte paragraphs, hence the factor.
  EXPECT_LE(end, uint32_t{m.resident_end()} * 16) << "runs past ZINDO's memory";
  for (uint32_t at = begin; at < end; ++at) EXPECT_EQ(*m.memory().ram(at), 0) << "at " << at - begin;
}

// --- settings --------------------------------------------------------------------

struct PairCase {
  const char* name;
  uint8_t get, set;
  // The two differ where ZINDO masks the value: volumes keep four bits a byte, so F3FFh becomes
  // 030Fh, and switches keep bit 0 of each byte, so FEFFh becomes 0001h. The state bytes are kept
  // whole.
  uint16_t sent, kept;
};

class Settings : public testing::TestWithParam<PairCase> {};

TEST_P(Settings, WhatIsSetIsReadBack) {
  const PairCase c = GetParam();
  Machine m({});
  uint16_t read = 0;
  // Starts at a value that is not success, so the 0 expected below has to come from the call.
  uint8_t set_al = 0xAA;
  m.run_program(
      [&] {
        set_al = call(c.set, c.sent).al();
        read = call(c.get).dx;
        return 0;
      },
      "");
  EXPECT_EQ(set_al, 0);
  EXPECT_EQ(read, c.kept);
}

INSTANTIATE_TEST_SUITE_P(Pairs, Settings,
                         testing::Values(PairCase{"volume", 0x20, 0x21, 0x0E07, 0x0E07},
                                         PairCase{"volume_four_bits", 0x20, 0x21, 0xF3FF, 0x030F},
                                         PairCase{"state", 0x22, 0x23, 0x0101, 0x0101},
                                         PairCase{"state_bytes", 0x22, 0x23, 0x8042, 0x8042},
                                         PairCase{"switches", 0x24, 0x25, 0x0100, 0x0100},
                                         PairCase{"switches_bit_zero", 0x24, 0x25, 0xFEFF, 0x0001}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, TheDumpShowsThePairsAndTheEffectValues) {
  Machine m({});
  uint16_t effect = 0xFFFF;
  m.run_program(
      [&] {
        call(0x0021, 0x0A05);
        call(0x0023, 0x0101);
        call(0x0025, 0x0001);
        effect = call(0x0026, 0).dx;
        return 0;
      },
      "");
  nlohmann::json z = m.zindo()->state_json();
  // The high byte comes first: 0A05h is shown as 10, 5.
  EXPECT_EQ(z["volume"], nlohmann::json::array({10, 5}));
  EXPECT_EQ(z["state"], nlohmann::json::array({1, 1}));
  EXPECT_EQ(z["switches"], nlohmann::json::array({0, 1}));
  // Compared with what call 26h returned on the same machine, so the test ties the dump to the
  // call without fixing the numbers.
  EXPECT_EQ(z["effect"], nlohmann::json::array({effect >> 8, effect & 0xFF}));
}

TEST(Calls, AnUnknownCallIsRefusedAndChangesNothing) {
  Machine m({});
  nlohmann::json before = m.zindo()->state_json();
  uint8_t a = 0, b = 0;
  m.run_program(
      [&] {
        // One unknown number in AL and one in AH, as the calls use both registers to select a
        // function.
        a = call(0x0030).al();
        b = call(0x7700).al();
        return 0;
      },
      "");
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_EQ(m.zindo()->state_json(), before);
}

// --- samples ---------------------------------------------------------------------

TEST(Samples, RegisteredBlocksBecomeOneSampleOfTheGivenWidth) {
  Machine m({});
  std::vector<uint8_t> first = pattern(1024, 1), second = pattern(300, 9);
  uint8_t results[4] = {};
  m.run_program(
      [&] {
        results[0] = append(100, first);
        results[1] = append(100, second);
        results[2] = register_slot(100, 0);
        results[3] = append(195, first) | register_slot(195, 1);
        return 0;
      },
      "");
  for (uint8_t al : results) EXPECT_EQ(al, 0);
  std::vector<uint8_t> whole = first;
  // The blocks must join in the order sent with nothing between them: 1024 + 300 = 1324 bytes,
  // hashed as one.
  whole.insert(whole.end(), second.begin(), second.end());
  nlohmann::json s100 = slot_json(m, 100), s195 = slot_json(m, 195);
  EXPECT_EQ(s100["bytes"], 1324);
  EXPECT_EQ(s100["bits"], 16);
  EXPECT_EQ(s100["registered"], true);
  EXPECT_EQ(s100["sha1"], sha1_hex(whole));
  EXPECT_EQ(s195["bits"], 8);
  EXPECT_EQ(s195["sha1"], sha1_hex(first));
  EXPECT_EQ(m.zindo()->state_json()["used_bytes"], 1324 + 1024);
  EXPECT_EQ(m.zindo()->samples().sample(100)->data, whole);
}

TEST(Samples, RegisteringASlotWithNoDataIsRefused) {
  Machine m({});
  // Both start at 0, the value of success, so only a refusal can make them pass.
  uint8_t empty = 0, width = 0;
  m.run_program(
      [&] {
        empty = register_slot(120, 0);
        append(121, pattern(16, 0));
        width = register_slot(121, 2);
        return 0;
      },
      "");
  EXPECT_NE(empty, 0);
  EXPECT_NE(width, 0);
  EXPECT_EQ(slot_json(m, 120), nullptr);
  // The refused width leaves the slot as it was: its data stays and it is still unfinished.
  EXPECT_EQ(slot_json(m, 121)["registered"], false);
}

TEST(Samples, SlotsOutsideOneHundredToOneNinetyFiveAreRefused) {
  Machine m({});
  std::vector<uint8_t> results;
  m.run_program(
      [&] {
        // 99 and 196 are the neighbours of the valid range; 0 and 255 are the ends of what AL can
        // hold.
        for (int slot : {0, 99, 196, 255}) {
          results.push_back(append(slot, pattern(8, 0)));
          results.push_back(register_slot(slot, 0));
          results.push_back(call(ax_of(DISCARD, slot)).al());
        }
        return 0;
      },
      "");
  for (uint8_t al : results) EXPECT_NE(al, 0);
  EXPECT_EQ(m.zindo()->state_json()["used_bytes"], 0);
}

// The selector's way with a full sample memory: the refused block's slot is
// discarded, the slots sent before it stay.
TEST(Samples, AFullSampleMemoryRefusesTheBlockAndDiscardDropsThatSlot) {
  // 3000 bytes hold two blocks of 1024 but not three: the third would make 3072. Discarding slot
  // 101 brings the use back to 1024, and the block for slot 102 then fits.
  Machine m(config_with(3000));
  uint8_t third = 0, fourth = 0, discard = 0xAA;
  m.run_program(
      [&] {
        append(100, pattern(1024, 1));
        register_slot(100, 0);
        append(101, pattern(1024, 2));
        third = append(101, pattern(1024, 3));
        // Checked here, before the discard, because the total after the program is 2048 again and
        // would not tell the two apart.
        EXPECT_EQ(m.zindo()->samples().used_bytes(), 2048u) << "a refused block is not kept";
        discard = call(ax_of(DISCARD, 101)).al();
        fourth = append(102, pattern(1024, 4));
        return 0;
      },
      "");
  EXPECT_NE(third, 0);
  EXPECT_EQ(discard, 0);
  EXPECT_EQ(fourth, 0) << "the discarded bytes are free again";
  EXPECT_EQ(slot_json(m, 101), nullptr);
  EXPECT_EQ(slot_json(m, 100)["registered"], true);
  EXPECT_EQ(m.zindo()->state_json()["used_bytes"], 2048);
}

TEST(Samples, AnAppendToAFinishedSampleStartsANewOne) {
  // Two samples of 1000 bytes exceed 1500, so the append succeeds only if the finished sample is
  // released before the room is checked.
  Machine m(config_with(1500));
  uint8_t again = 0xAA;
  m.run_program(
      [&] {
        append(110, pattern(1000, 1));
        register_slot(110, 0);
        again = append(110, pattern(1000, 2));
        return 0;
      },
      "");
  EXPECT_EQ(again, 0) << "the old sample's bytes make room for the new one";
  EXPECT_EQ(slot_json(m, 110)["sha1"], sha1_hex(pattern(1000, 2)));
  EXPECT_EQ(slot_json(m, 110)["registered"], false);
  EXPECT_EQ(m.zindo()->state_json()["used_bytes"], 1000);
}

TEST(Samples, ClearForgetsEverySlotAndIsCounted) {
  Machine m(config_with(2048));
  uint8_t after = 0xAA;
  m.run_program(
      [&] {
        append(100, pattern(1024, 1));
        register_slot(100, 0);
        append(150, pattern(1024, 2));
        call(ax_of(CLEAR, 0));
        // Fills the whole memory, so it is accepted only if the clear also released slot 150,
        // which was not registered.
        after = append(151, pattern(2048, 3));
        call(ax_of(CLEAR, 0));
        return 0;
      },
      "");
  EXPECT_EQ(after, 0) << "the whole memory is free after a clear";
  nlohmann::json z = m.zindo()->state_json();
  EXPECT_EQ(z["clears"], 2);
  EXPECT_EQ(z["used_bytes"], 0);
  EXPECT_TRUE(z["slots"].empty());
}

TEST(Samples, ABlockIsReadWithTheOffsetWrappingInItsSegment) {
  Machine m({});
  std::vector<uint8_t> block = pattern(32, 5);
  m.run_program(
      [&] {
        uint16_t seg = runtime::program_segments().data;
        // The cast wraps the offset: 16 bytes go to FFF0h to FFFFh and the other 16 to 0000h to
        // 000Fh of the same segment. A read that ran on in linear addresses would miss the second
        // half.
        for (uint16_t i = 0; i < 32; ++i) runtime::poke8(FarPtr{seg, uint16_t(0xFFF0 + i)}, block[i]);
        Regs r;
        r.ax = ax_of(APPEND, 100);
        r.ds = seg;
        r.si = 0xFFF0;
        r.cx = 32;
        runtime::int86(ZINDO_VECTOR, r);
        return 0;
      },
      "");
  EXPECT_EQ(m.zindo()->samples().sample(100)->data, block);
}

// --- bench -----------------------------------------------------------------------

TEST(Bench, EachSecondTheResultIsTheCountsRaisesInThatSecond) {
  Machine m({});
  // The count is the word just below the work offset, and the result is the word below that.
  uint32_t work = FarPtr{m.zindo()->segment(), ZINDO_WORK_OFFSET}.linear();
  auto count = [&] { return m.memory().read16(work - 2); };
  auto result = [&] { return m.memory().read16(work - 4); };
  m.memory().write16(work - 2, 65530);  // the count wraps within the seconds below
  struct Second {
    int raises;
    uint16_t expected;
  };
  // The first second also sees the 65530 written before it.
  const Second seconds[] = {{3, uint16_t(65533)}, {0, 0}, {7, 7}, {300, 300}, {1, 1}};
  // The result is a 16-bit difference between seconds. With the count left running, the third
  // second takes it from 65533 past 65535 to 4, and the result is still 7.
  for (const Second& s : seconds) {
    for (int i = 0; i < s.raises; ++i) {
      m.memory().write16(work - 2, uint16_t(count() + 1));
      m.clock().advance(NS_PER_S / 1000);
    }
    // A raise takes a millisecond, so 300 raises leave 700 ms to fill; every round is then exactly
    // one second. The subtraction is unsigned, so raises must not exceed 1000.
    m.clock().advance(NS_PER_S - uint64_t(s.raises) * (NS_PER_S / 1000));
    EXPECT_EQ(result(), s.expected) << "at " << m.clock().now_ns() / NS_PER_S << " s";
  }
  EXPECT_EQ(m.zindo()->state_json()["bench_result"], 1);
}

TEST(Bench, TheResultStaysUntilTheSecondIsOver) {
  Machine m({});
  uint32_t work = FarPtr{m.zindo()->segment(), ZINDO_WORK_OFFSET}.linear();
  // Begins on a second's boundary, so the next result is due exactly one second later: it must
  // still be 0 a nanosecond before that and 50 on it.
  m.clock().advance(NS_PER_S);
  m.memory().write16(work - 2, 50);
  m.clock().advance(NS_PER_S - 1);
  EXPECT_EQ(m.memory().read16(work - 4), 0);
  m.clock().advance(1);
  EXPECT_EQ(m.memory().read16(work - 4), 50);
}

// --- a bank left by an earlier run ------------------------------------------------

TEST(HeldBank, StartsWithTheOwnerTagTheNameAndTheSamples) {
  MachineConfig config;
  config.zindo_held = "SONG.PDX";
  Machine m(config);
  char tag[6] = {}, name[13] = {};
  m.run_program(
      [&] {
        uint16_t seg = runtime::peek16(0, ZINDO_VECTOR * 4 + 2);
        uint16_t w = call(0x0012).dx;
        // The tag takes six bytes with its terminating zero, and the name follows directly in 13:
        // up to 12 characters and a zero.
        runtime::copy_out(tag, FarPtr{seg, w}, 6);
        runtime::copy_out(name, FarPtr{seg, uint16_t(w + 6)}, 13);
        return 0;
      },
      "");
  EXPECT_EQ(std::memcmp(tag, "HERVO", 6), 0);
  EXPECT_STREQ(name, "SONG.PDX");
  nlohmann::json z = m.zindo()->state_json();
  EXPECT_EQ(z["tag"], "HERVO");
  EXPECT_EQ(z["bank_name"], "SONG.PDX");
  ASSERT_FALSE(z["slots"].empty());
  EXPECT_EQ(z["slots"][0]["slot"], 100);
  for (const nlohmann::json& slot : z["slots"]) EXPECT_EQ(slot["registered"], true);
  EXPECT_GT(z["used_bytes"], 0);
}

TEST(HeldBank, WithoutItTheWorkAreaHasNoTag) {
  Machine m({});
  nlohmann::json z = m.zindo()->state_json();
  EXPECT_EQ(z["tag"], "");
  EXPECT_EQ(z["bank_name"], "");
  EXPECT_TRUE(z["slots"].empty());
}

TEST(HeldBank, ANameThatIsNoBankNameOrABankThatDoesNotFitIsRefused) {
  // Thirteen characters are one too many for the name field; a space or a tab is refused at any
  // length.
  for (const char* name : {"THIRTEEN.CHAR", "TWO WORDS", "TAB\t"}) {
    MachineConfig config;
    config.zindo_held = name;
    EXPECT_THROW(Machine{config}, ConfigError) << name;
  }
  // The name is good here, but 1024 bytes are too few for the held bank's samples.
  MachineConfig config = config_with(1024);
  config.zindo_held = "SONG.PDX";
  EXPECT_THROW(Machine{config}, ConfigError);
}

TEST(Dump, TheBankNameIsShownAsTextWhateverBytesAProgramWrote) {
  Machine m({});
  uint8_t* work = m.memory().ram(FarPtr{m.zindo()->segment(), ZINDO_WORK_OFFSET}.linear());
  // After the tag and its zero the name begins: 83h 41h is one Shift-JIS character, U+30A2, the
  // backslash stays as it is, and FFh starts no character and becomes U+FFFD. The last zero ends
  // the name.
  const uint8_t bytes[] = {'H', 'E', 'R', 'V', 'O', 0, 0x83, 0x41, '\\', 0xFF, 0};
  std::memcpy(work, bytes, sizeof bytes);
  nlohmann::json z = m.zindo()->state_json();
  EXPECT_EQ(z["bank_name"], "\u30A2\\\uFFFD");
  // The JSON library throws when it serialises a string that is not valid UTF-8, so raw name bytes
  // would break the whole dump.
  EXPECT_NO_THROW(z.dump());
}

// --- playing ---------------------------------------------------------------------

TEST(Play, ANoteCountsAPlayOfItsSlotWhenTheSlotHoldsASample) {
  Machine m({});
  m.run_program(
      [&] {
        append(100, pattern(64, 1));
        register_slot(100, 0);
        append(102, pattern(64, 2));
        register_slot(102, 1);
        append(103, pattern(64, 3));  // never registered
        return 0;
      },
      "");
  Zindo& z = *m.zindo();
  z.play_note(0, 0);
  z.play_note(0, 0);
  // Note k plays slot 100 + k on any valid part, so note 2 on part 7 counts for slot 102. Parts 0
  // and 7 are accepted, 8 and -1 ignored.
  z.play_note(7, 2);
  z.play_note(1, 1);    // empty slot
  z.play_note(2, 3);    // unfinished sample
  z.play_note(0, 96);   // past the last slot
  z.play_note(0, 255);
  z.play_note(8, 0);    // no such part
  z.play_note(-1, 0);
  EXPECT_EQ(z.samples().sample(100)->plays, 2u);
  EXPECT_EQ(z.samples().sample(102)->plays, 1u);
  EXPECT_EQ(z.samples().sample(103)->plays, 0u);
  EXPECT_EQ(slot_json(m, 100)["plays"], 2);
}

TEST(Play, TheHeldBankPlaysAndADiscardForgetsItsCount) {
  MachineConfig config;
  config.zindo_held = "HELD.PDX";
  Machine m(config);
  m.zindo()->play_note(0, 1);
  EXPECT_EQ(m.zindo()->samples().sample(101)->plays, 1u);
  m.run_program(
      [&] {
        call(ax_of(DISCARD, 101));
        return 0;
      },
      "");
  m.zindo()->play_note(0, 1);
  // The store still returns a record for the discarded slot. Its count is 0 because the discard
  // cleared the earlier play and the note after it found no sample.
  EXPECT_EQ(m.zindo()->samples().sample(101)->plays, 0u);
}

}  // namespace
}  // namespace machine::zindo
