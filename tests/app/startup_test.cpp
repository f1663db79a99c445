// The selector's start and end on the machine: driver checks with their results and
// closing lines, the ZINDO stand-in, the work memory, and the text screen given back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "display/keyboard.h"
#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/text_screen.h"
#include "support/selector_run.h"

namespace app {
namespace {

using hervo::test::SelectorRun;

// The range takes in both halves of the text memory, the character codes from A000:0000 and the
// attributes from A200:0000, so a changed colour is noticed as much as a changed letter.
constexpr uint32_t TEXT_VRAM = 0xA0000;
constexpr uint32_t TEXT_VRAM_BYTES = 0x4000;

// The result is compared with the whole output, so a line too many fails a test just as a missing
// one does.
std::string banner_then(const std::string& line) {
  return "HERVO version 0.1 -- MDX music selector for the PC-9801\r\n" + line + "\r\n";
}

// Returns a copy, so a snapshot taken before a run keeps its bytes while the machine changes its
// own.
std::vector<uint8_t> memory(machine::Machine& m, uint32_t from, uint32_t bytes) {
  return {m.memory().ram(from), m.memory().ram(from) + bytes};
}

// An empty version means that the driver is not resident; the numbers are the versions the
// machine's drivers report.
struct RefusalCase {
  std::string name;
  std::optional<unsigned> mxdrv;
  std::optional<unsigned> zindo;
  int result;
  std::string message;  // Shift-JIS
};

class DriverCheck : public testing::TestWithParam<RefusalCase> {};

// Both snapshots have to be taken before the run. The machine must also end the program by itself,
// with nothing left behind in resident memory or on the text screen.
TEST_P(DriverCheck, EndsWithItsResultAndChangesNothing) {
  const RefusalCase& c = GetParam();
  SelectorRun run;
  run.config.mxdrv_version = c.mxdrv;
  run.config.zindo_version = c.zindo;
  machine::Machine& m = run.machine();
  // The end is counted in paragraphs of 16 bytes. Starting at address 0 brings in the interrupt
  // vector table, so a hook left installed would show as well.
  std::vector<uint8_t> low_memory = memory(m, 0, m.resident_end() * 16u);
  std::vector<uint8_t> text = memory(m, TEXT_VRAM, TEXT_VRAM_BYTES);

  machine::RunResult result = run.run("", std::nullopt);

  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, c.result);
  EXPECT_EQ(m.dos().stdout_bytes(), banner_then(c.message));
  EXPECT_EQ(memory(m, 0, m.resident_end() * 16u), low_memory);
  EXPECT_EQ(memory(m, TEXT_VRAM, TEXT_VRAM_BYTES), text);
}

// The literal is broken before the c because c is a hexadecimal digit: unbroken, the escape would
// run on and take it in as part of its number.
const std::string NO_MXDRV =
    "\x82l\x82w\x82" "c\x82q\x82u\x82\xAA\x8F\xED\x92\x93\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.";
const std::string NO_ZINDO =
    "\x82y\x82h\x82m\x82" "c\x82n\x82\xAA\x8F\xED\x92\x93\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.";
const std::string BAD_MXDRV =
    "\x82\xB1\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x82\xCC'MXDRV'\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5\x82\xC4"
    "\x82\xA2\x82\xDC\x82\xB9\x82\xF1.";
const std::string BAD_ZINDO =
    "\x82\xB1\x82\xCC\x83o\x81[\x83W\x83\x87\x83\x93\x82\xCC'ZINDO'\x82\xC9\x82\xCD\x91\xCE\x89\x9E\x82\xB5\x82\xC4"
    "\x82\xA2\x82\xDC\x82\xB9\x82\xF1.";

// The last case fixes the order of the checks: with both drivers absent the result is 2, not 3, so
// MXDRV is looked at first. 205 and 207 enclose the one accepted version, 206, while for ZINDO 79
// lies just below the limit.
INSTANTIATE_TEST_SUITE_P(Cases, DriverCheck,
                         testing::Values(RefusalCase{"NoMxdrv", std::nullopt, 100, 2, NO_MXDRV},
                                         RefusalCase{"Mxdrv205", 205, 100, 4, BAD_MXDRV},
                                         RefusalCase{"Mxdrv207", 207, 100, 4, BAD_MXDRV},
                                         RefusalCase{"NoZindo", 206, std::nullopt, 3, NO_ZINDO},
                                         RefusalCase{"Zindo79", 206, 79, 5, BAD_ZINDO},
                                         RefusalCase{"NeitherDriver", std::nullopt, std::nullopt, 2, NO_MXDRV}),
                         [](const auto& info) { return info.param.name; });

// Together with the refused 79 above, this pins the lowest accepted version at 80.
TEST(Startup, ZindoEightyIsAccepted) {
  SelectorRun run;
  run.config.zindo_version = 80;
  EXPECT_EQ(run.run().exit_code, RESULT_OK);
}

TEST(Startup, WithoutZindoOptionNStandsInAndGivesTheVectorBack) {
  SelectorRun run;
  run.config.zindo_version = std::nullopt;
  machine::Machine& m = run.machine();
  machine::FarPtr before = m.cpu().vector(0xF4);
  std::optional<machine::FarPtr> during;
  run.press_at(machine::NS_PER_S / 2, 0x3A);  // a key without a command: the loop runs on
  // The lambda only runs inside run(), on the machine's clock, and writes through a reference, so
  // the variable must outlive the run. It stays empty if the selector ends before half a second
  // has passed.
  m.clock().schedule_at(machine::NS_PER_S / 2, [&] { during = m.cpu().vector(0xF4); });
  EXPECT_EQ(run.run("N").exit_code, RESULT_OK);
  ASSERT_TRUE(during);
  EXPECT_NE(*during, before);
  EXPECT_TRUE(m.cpu().has_handler(*during));
  EXPECT_EQ(m.cpu().vector(0xF4), before);
}

TEST(Startup, TooLittleMemoryForTheSecondBlockEndsWithResultOne) {
  SelectorRun run;
  // The size must stay between the need of the first block and that of both, or another path is
  // tested.
  run.config.mem_kib = 64 + 8;  // the song buffer fits, the text save area does not
  EXPECT_EQ(run.run().exit_code, RESULT_NO_MEMORY);
  EXPECT_EQ(run.machine().dos().stdout_bytes(), banner_then("\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1."));
}

TEST(Startup, EscapeGivesTheDosScreenBackAsItWas) {
  SelectorRun run;
  machine::Machine& m = run.machine();
  // These characters go straight to the text screen and not through DOS, which is why the expected
  // output at the end holds none of them.
  for (char c : std::string("C>dir\r\nsome text")) m.text().put_char(uint8_t(c));
  std::vector<uint8_t> text = memory(m, TEXT_VRAM, TEXT_VRAM_BYTES);
  nlohmann::json before = m.text().state_json();
  std::vector<machine::FarPtr> vectors;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int v = 0; v < 256; ++v) vectors.push_back(m.cpu().vector(uint8_t(v)));
  bool hidden_while_running = false;
  m.clock().schedule_at(machine::NS_PER_S / 2, [&] {
    // Without this look halfway, keys that were never hidden would pass for keys that were
    // restored.
    hidden_while_running = !m.text().state_json()["function_keys_shown"].get<bool>();
  });

  EXPECT_EQ(run.run().exit_code, RESULT_OK);
  EXPECT_TRUE(hidden_while_running);
  EXPECT_EQ(memory(m, TEXT_VRAM, TEXT_VRAM_BYTES), text);
  nlohmann::json after = m.text().state_json();
  EXPECT_EQ(after["cursor"], before["cursor"]);
  EXPECT_TRUE(after["cursor_visible"].get<bool>());
  EXPECT_TRUE(after["function_keys_shown"].get<bool>());
  for (int v = 0; v < 256; ++v) {
    if (v == 0x23 || v == 0x24) continue;  // DOS puts these back from the PSP
    EXPECT_EQ(m.cpu().vector(uint8_t(v)), vectors[size_t(v)]) << "vector " << v;
  }
  EXPECT_EQ(m.dos().stdout_bytes(), banner_then("Thanks for listening.  HERVO: the HERVO developers."));
}

TEST(ReadKey, GivesEscapeAsScanCodeZeroAndNothingWhenNoKeyWaits) {
  SelectorRun run;
  machine::Machine& m = run.machine();
  run.press_at(machine::NS_PER_MS, 0x00);
  std::vector<uint16_t> keys;
  m.run_program(
      [&] {
        // The first read comes before the key press at 1 ms and gives 0. Reading goes on until a
        // key arrives, and five reads at most keep a lost key from hanging the test.
        keys.push_back(display::read_key());
        while (keys.size() < 5 && keys.back() == 0) keys.push_back(display::read_key());
        return 0;
      },
      "");
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(keys.front(), 0);
  // The high byte is the scan code, 0 for Escape, so only the low byte 0x1B tells this key from no
  // key.
  EXPECT_EQ(keys.back(), 0x001B);
}

}  // namespace
}  // namespace app
