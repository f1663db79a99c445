// The GRCG rules that let the meter hook draw at interrupt time: an interrupt that
// loads its own tiles and reloads them from the BIOS copies, at any moment of a text
// operation, leaves the text in its own colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "display/graphics.h"
#include "display/text.h"
#include "machine/core/bios_area.h"
#include "machine/machine.h"
#include "machine/pc98/graphics.h"
#include "runtime/cpu.h"
#include "support/screen.h"

namespace display {
namespace {

using test_support::ScreenTest;

struct TextOperation {
  const char* name;
  std::function<void()> draw;
  int x_from, y_from, x_to, y_to;  // the dots it draws
  int colour;
};

void PrintTo(const TextOperation& op, std::ostream* os) { *os << op.name; }

// No MXDRV: the test's hook takes the driver's timer interrupt (IRQ 12, INT 14h) itself.
machine::MachineConfig without_mxdrv() {
  machine::MachineConfig config;
  config.mxdrv_version.reset();
  return config;
}

class MeterHookDiscipline : public ScreenTest, public testing::WithParamInterface<TextOperation> {
 protected:
  MeterHookDiscipline() : ScreenTest(without_mxdrv()) {}
};

TEST_P(MeterHookDiscipline, TextLandsInItsColourWhereverTheHookInterrupts) {
  const TextOperation& op = GetParam();
  int fired = 0, fired_after_text_colour = 0, calls = 0;
  bool all_as_drawn = true;
  draw([&] {
    graphics_setup();
    clear_graphics(COLOUR_BACKGROUND);
    grcg_mode(GRCG_READ_MODIFY_WRITE);
    op.draw();
    const std::string reference = picture(op.x_from, op.y_from, op.x_to, op.y_to);
    const int ink_in_reference = int(std::count(reference.begin(), reference.end(), char('a' + op.colour)));

    // Like the meter hook: its own tiles for a byte of yellow at the foot of the
    // screen, then the tiles again from the BIOS copies.
    runtime::FarPtr hook = runtime::install_handler([&](runtime::Regs&) {
      ++fired;
      int copied = 0;
      for (int plane = 0; plane < 4; ++plane)
        copied |= (runtime::peek8(0, uint16_t(machine::BIOS_GRCG_TILE_COPY + plane)) & 1) << plane;
      const std::string now = picture(op.x_from, op.y_from, op.x_to, op.y_to);
      if (copied == op.colour && std::count(now.begin(), now.end(), char('a' + op.colour)) < ink_in_reference)
        ++fired_after_text_colour;
      for (int plane = 0; plane < 4; ++plane) runtime::out8(PORT_GRCG_TILE, (COLOUR_YELLOW >> plane) & 1 ? 0xFF : 0x00);
      runtime::poke8(VRAM_SEGMENT, uint16_t(80 * 390 + fired % 80), 0xFF);
      for (int plane = 0; plane < 4; ++plane)
        runtime::out8(PORT_GRCG_TILE, runtime::peek8(0, uint16_t(machine::BIOS_GRCG_TILE_COPY + plane)));
      runtime::out8(machine::PORT_PIC_SLAVE_COMMAND, machine::PIC_EOI);
      runtime::out8(machine::PORT_PIC_MASTER_COMMAND, machine::PIC_EOI);
    });
    machine.cpu().set_vector(0x14, hook);
    runtime::out8(machine::PORT_PIC_MASTER_MASK, uint8_t(runtime::in8(machine::PORT_PIC_MASTER_MASK) & 0x7F));
    runtime::out8(machine::PORT_PIC_SLAVE_MASK, uint8_t(runtime::in8(machine::PORT_PIC_SLAVE_MASK) & 0xEF));

    const machine::Nanoseconds start = machine.clock().now_ns();
    op.draw();
    calls = int((machine.clock().now_ns() - start) / machine::PLATFORM_CALL_NS);
    for (int delay = 1; delay <= calls; ++delay) {
      machine.clock().schedule_in(delay * machine::PLATFORM_CALL_NS, [&] { machine.pic().raise(machine::IRQ_SOUND); });
      op.draw();
      if (picture(op.x_from, op.y_from, op.x_to, op.y_to) != reference) all_as_drawn = false;
    }
  });
  EXPECT_TRUE(all_as_drawn) << op.name;
  EXPECT_GT(calls, 50) << op.name;
  EXPECT_EQ(fired, calls) << op.name;
  // Some of the interrupts came after the text colour was loaded, before the copy ended.
  EXPECT_GT(fired_after_text_colour, 0) << op.name;
}

INSTANTIATE_TEST_SUITE_P(
    TextOperations, MeterHookDiscipline,
    testing::Values(
        TextOperation{"put_text", [] { put_text(COLOUR_GREEN, 10, 100, "Tempo:", COLOUR_BLACK, 8); }, 72, 96, 152,
                      120, COLOUR_GREEN},
        TextOperation{"put_message", [] { put_message(COLOUR_RED, "No PDX file"); }, 0, 18, 640, 38, COLOUR_RED},
        TextOperation{"put_small_text", [] { put_small_text(COLOUR_WHITE, 1, 70, "A Part", 7); }, 0, 66, 96, 82,
                      COLOUR_WHITE}),
    [](const testing::TestParamInfo<TextOperation>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace display
