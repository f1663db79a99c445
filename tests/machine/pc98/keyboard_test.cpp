// The keyboard BIOS's state: key words under the shift states, the key buffer, the
// key-state bitmap with the locks, and the key names.
#include <gtest/gtest.h>

#include <set>

#include "machine/core/bios_area.h"
#include "machine/machine.h"
#include "machine/pc98/keyboard.h"

namespace machine::pc98 {
namespace {

// Checks the keyboard on two levels. The table tests turn a key name into a scan code with
// scan_code and pass it to key_word together with a shift state, with no machine involved. The
// fixture tests press and release keys on the Keyboard of a fresh Machine, then compare three
// results of the same presses: the bitmap and shift byte in emulated memory, the answers of held
// and shift_state, and the words waiting in the buffer.
struct WordCase {
  const char* key;
  uint8_t shift_state;
  // The high byte is the scan code in most cases and the low byte the character: 0x1D61 is scan
  // 1Dh with 'a'. Shifted function keys change the high byte instead.
  uint16_t word;
};

class KeyWord : public testing::TestWithParam<WordCase> {};

TEST_P(KeyWord, IsWhatTheBiosGivesInThatShiftState) {
  const WordCase& c = GetParam();
  std::optional<uint8_t> scan = scan_code(c.key);
  // Stops here for an unknown name, since the next line dereferences the result.
  ASSERT_TRUE(scan) << c.key;
  EXPECT_EQ(key_word(*scan, c.shift_state), c.word) << c.key << " in state " << int(c.shift_state);
}

constexpr uint8_t NONE = 0;
constexpr uint8_t SHIFT = SHIFT_STATE_SHIFT;
constexpr uint8_t CAPS = SHIFT_STATE_CAPS;
constexpr uint8_t KANA = SHIFT_STATE_KANA;
constexpr uint8_t CTRL = SHIFT_STATE_CTRL;
constexpr uint8_t GRPH = SHIFT_STATE_GRPH;

// CAPS and SHIFT cancel out on letters, so A gives 61h again, while CAPS leaves the digit 1 at
// 31h. CTRL turns A into 01h and Z into 1Ah. Function keys have no character and move the high
// byte: F1 is 62h, 82h with SHIFT and 92h with CTRL.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyWord,
    testing::Values(
        WordCase{"ESC", NONE, 0x001B}, WordCase{"ESC", SHIFT, 0x001B}, WordCase{"RETURN", NONE, 0x1C0D},
        WordCase{"SPACE", NONE, 0x3420}, WordCase{"BS", NONE, 0x0E08}, WordCase{"TAB", NONE, 0x0F09},
        WordCase{"A", NONE, 0x1D61}, WordCase{"A", SHIFT, 0x1D41}, WordCase{"A", CAPS, 0x1D41},
        WordCase{"A", CAPS | SHIFT, 0x1D61}, WordCase{"A", CTRL, 0x1D01}, WordCase{"Z", CTRL, 0x291A},
        WordCase{"M", NONE, 0x2F6D}, WordCase{"L", NONE, 0x256C}, WordCase{"A", KANA, 0x1DC1},
        WordCase{"Z", KANA | SHIFT, 0x29AF}, WordCase{"1", NONE, 0x0131}, WordCase{"1", SHIFT, 0x0121},
        WordCase{"1", CAPS, 0x0131}, WordCase{"0", NONE, 0x0A30}, WordCase{"YEN", NONE, 0x0D5C},
        WordCase{"YEN", SHIFT, 0x0D7C}, WordCase{"KP0", NONE, 0x4E30}, WordCase{"KP0", SHIFT, 0x4E30},
        WordCase{"KP5", CTRL, 0x4735}, WordCase{"KP5", KANA, 0x4735}, WordCase{"KP9", GRPH, 0x4439},
        WordCase{"KP1", NONE, 0x4A31}, WordCase{"UP", NONE, 0x3A00}, WordCase{"DOWN", SHIFT, 0x3D00},
        WordCase{"LEFT", NONE, 0x3B00}, WordCase{"RIGHT", NONE, 0x3C00}, WordCase{"ROLLUP", NONE, 0x3600},
        WordCase{"ROLLDOWN", NONE, 0x3700}, WordCase{"INS", NONE, 0x3800}, WordCase{"DEL", NONE, 0x3900},
        WordCase{"HOME", NONE, 0x3E00}, WordCase{"HELP", NONE, 0x3F00}, WordCase{"F1", NONE, 0x6200},
        WordCase{"F1", SHIFT, 0x8200}, WordCase{"F1", CTRL, 0x9200}, WordCase{"F10", NONE, 0x6B00},
        WordCase{"F10", SHIFT, 0x8B00}, WordCase{"F10", CTRL, 0x9B00}, WordCase{"F4", NONE, 0x6500}));

TEST(KeyWord, StopCopyAndTheShiftKeysHaveNone) {
  // No word means an empty optional, which differs from a word whose character byte is 0, such as
  // UP with 0x3A00.
  for (const char* key : {"STOP", "COPY", "SHIFT", "CTRL", "GRPH", "CAPS", "KANA"})
    EXPECT_FALSE(key_word(*scan_code(key), NONE)) << key;
  EXPECT_FALSE(key_word(0x7F, NONE));
}

TEST(KeyNames, AreMatchedWithoutCaseAndNameDistinctKeys) {
  EXPECT_EQ(scan_code("kp0"), 0x4E);
  EXPECT_EQ(scan_code("RollDown"), 0x37);
  EXPECT_EQ(scan_code("f10"), 0x6B);
  EXPECT_EQ(scan_code("GRPH"), SCAN_GRPH);
  EXPECT_FALSE(scan_code("F11"));
  EXPECT_FALSE(scan_code(""));
  // A known name followed by more letters must not match.
  EXPECT_FALSE(scan_code("RETURNX"));
  std::set<uint8_t> scans;
  // insert reports false in second for a value already in the set, so two names sharing a scan
  // code fail here.
  for (const KeyName& key : key_names()) EXPECT_TRUE(scans.insert(key.scan).second) << key.name;
}

class KeyboardTest : public testing::Test {
 protected:
  // Returns the whole byte that holds the key's bit, so neighbouring keys show up too: 65h >> 3 is
  // byte 12, shared by scan codes 60h to 67h.
  uint8_t bitmap(uint8_t scan) { return *m.memory().ram(BIOS_KEY_BITMAP + (scan >> 3)); }
  uint8_t work_area_shift() { return *m.memory().ram(BIOS_SHIFT_STATE); }
  Keyboard& keyboard() { return m.keyboard(); }

  Machine m{{}};
};

TEST_F(KeyboardTest, TheBitmapFollowsTheKeysWhileHeld) {
  keyboard().key_down(0x65);  // f.4: bit 5 of 0000:0536
  EXPECT_EQ(bitmap(0x65), 0x20);
  keyboard().key_down(0x66);  // f.5
  // Both keys sit in one byte: 20h | 40h = 60h.
  EXPECT_EQ(bitmap(0x65), 0x60);
  keyboard().key_up(0x65);
  EXPECT_EQ(bitmap(0x65), 0x40);
  EXPECT_TRUE(keyboard().held(0x66));
  EXPECT_FALSE(keyboard().held(0x65));
  keyboard().key_up(0x66);
  EXPECT_EQ(bitmap(0x65), 0x00);
}

TEST_F(KeyboardTest, ShiftKeysSetTheShiftStateAndItsCopyWhileHeld) {
  keyboard().key_down(SCAN_GRPH);
  EXPECT_EQ(bitmap(SCAN_GRPH), 0x08);  // bit 3 of 0000:0538
  EXPECT_EQ(keyboard().shift_state(), SHIFT_STATE_GRPH);
  keyboard().key_down(SCAN_CTRL);
  keyboard().key_down(SCAN_SHIFT);
  EXPECT_EQ(keyboard().shift_state(), SHIFT_STATE_GRPH | SHIFT_STATE_CTRL | SHIFT_STATE_SHIFT);
  EXPECT_EQ(work_area_shift(), keyboard().shift_state());
  keyboard().key_up(SCAN_GRPH);
  keyboard().key_up(SCAN_CTRL);
  keyboard().key_up(SCAN_SHIFT);
  EXPECT_EQ(keyboard().shift_state(), 0);
  EXPECT_EQ(work_area_shift(), 0);
  EXPECT_EQ(keyboard().buffered(), 0u);
}

TEST_F(KeyboardTest, LocksStaySetInTheBitmapUntilToggledAgain) {
  keyboard().toggle_caps();
  // Releasing a lock key must not clear its bit, unlike an ordinary key.
  keyboard().key_up(SCAN_CAPS);
  EXPECT_TRUE(keyboard().held(SCAN_CAPS));
  EXPECT_EQ(keyboard().shift_state(), SHIFT_STATE_CAPS);
  keyboard().toggle_kana();
  EXPECT_EQ(work_area_shift(), SHIFT_STATE_CAPS | SHIFT_STATE_KANA);
  keyboard().key_down(SCAN_CAPS);  // pressing the lock key again releases it
  EXPECT_FALSE(keyboard().held(SCAN_CAPS));
  EXPECT_EQ(keyboard().shift_state(), SHIFT_STATE_KANA);
  EXPECT_EQ(keyboard().buffered(), 0u);
}

TEST_F(KeyboardTest, AKeyWordCarriesTheShiftStateOfItsPress) {
  keyboard().key_down(SCAN_SHIFT);
  keyboard().key_down(0x1D);  // A
  keyboard().key_up(0x1D);
  keyboard().key_up(SCAN_SHIFT);
  keyboard().key_down(0x1D);
  // Comes after the second press but before its word is taken; the word was fixed at the press, so
  // it stays a small 'a'.
  keyboard().toggle_caps();
  EXPECT_EQ(keyboard().take_key(), 0x1D41);
  EXPECT_EQ(keyboard().take_key(), 0x1D61);
  EXPECT_FALSE(keyboard().take_key());
}

TEST_F(KeyboardTest, KeysWithoutAWordLeaveTheBufferEmpty) {
  for (uint8_t scan : {SCAN_STOP, SCAN_COPY, SCAN_SHIFT, SCAN_CTRL, SCAN_GRPH}) {
    keyboard().key_down(scan);
    keyboard().key_up(scan);
  }
  EXPECT_EQ(keyboard().buffered(), 0u);
}

TEST_F(KeyboardTest, TheBufferHoldsSixteenWordsInOrderAndDropsTheRest) {
  // Scans 10h to 19h go round twice without a release, so a repeated press of a held key has to
  // store another word.
  for (int i = 0; i < 20; ++i) keyboard().key_down(uint8_t(0x10 + i % 10));  // Q W E ... P, repeating
  EXPECT_EQ(keyboard().buffered(), Keyboard::BUFFER_WORDS);
  // Peeking leaves the word in place, so the first take below still returns it.
  EXPECT_EQ(keyboard().peek_key(), 0x1071);
  // The sixteen oldest words survive; the last four presses, scans 16h to 19h, are lost.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(keyboard().take_key(), key_word(uint8_t(0x10 + i % 10), 0)) << i;
  EXPECT_FALSE(keyboard().take_key());
  keyboard().key_down(SCAN_ESC);
  EXPECT_EQ(keyboard().take_key(), 0x001B);
}

TEST_F(KeyboardTest, CodesThatAreNoKeyAreIgnored) {
  // Code 80h would index byte 16 of the bitmap and FFh byte 31, so they must be refused before any
  // bit is set.
  keyboard().key_down(0x80);
  keyboard().key_down(0xFF);
  keyboard().key_up(0xFF);
  EXPECT_EQ(keyboard().buffered(), 0u);
  // The range includes both ends, so the shift state is checked along with the bitmap.
  for (uint32_t at = BIOS_KEY_BITMAP; at <= BIOS_SHIFT_STATE; ++at) EXPECT_EQ(*m.memory().ram(at), 0) << at;
}

}  // namespace
}  // namespace machine::pc98
