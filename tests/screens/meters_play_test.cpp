// The meters inside MXDRV's own tick: a real song playing with meter_hook installed
// moves the bars, marks and lamps; a tick between the main program's colour and its
// VRAM copy leaves the main program's text in its colour; the hook comes out again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/graphics.h"
#include "display/keyboard.h"
#include "display/text.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/graphics.h"
#include "runtime/cpu.h"
#include "screens/panel_fixture.h"
#include "support/mdx_builder.h"

namespace screens {
namespace {

using test_support::MdxBuilder;

constexpr uint16_t SONG_AT = 0xD000;

// Four FM parts in different rhythms, pans and volumes, and an SSG-free PCM part.
std::vector<uint8_t> four_part_song() {
  MdxBuilder song;
  song.title("Meters").voice(1);
  song.track(0).tempo(200).voice(1).pan(3).volume(15).loop_point();
  for (uint8_t n : {0x20, 0x24, 0x27, 0x2B}) song.track(0).note(n, 24).rest(24);
  song.track(0).loop();
  song.track(1).voice(1).pan(1).volume(11).loop_point().note(0x30, 96).note(0x35, 96).loop();
  song.track(2).voice(1).pan(2).volume(8).loop_point().note(0x10, 12).rest(36).note(0x12, 12).rest(36).loop();
  song.track(3).voice(1).pan(3).volume(13).loop_point().rest(48).note(0x40, 48).loop();
  return song.build();
}

class PlayingMeters : public PanelTest {
 protected:
  // Lets the machine run, polling the keyboard as the main loop does.
  void play_for(machine::Nanoseconds span_ns) {
    const machine::Nanoseconds until = machine.clock().now_ns() + span_ns;
    while (machine.clock().now_ns() < until) display::read_key();
  }
  std::string meters_picture() { return picture(144, 68, 320, 316) + picture(24, 331, 344, 362); }
  int red_in(int x_from, int y_from, int x_to, int y_to) {
    int n = 0;
    for (int y = y_from; y < y_to; ++y)
      for (int x = x_from; x < x_to; ++x) n += colour(x, y) == display::COLOUR_RED;
    return n;
  }
};

TEST_F(PlayingMeters, BarsMarksAndLampsMoveWithTheSong) {
  start("Meters", "");
  std::string first, second;
  int bars_first = 0, marks_first = 0, lamps_first = 0;
  uint16_t ticks_seen = 0;
  run([&] {
    const std::vector<uint8_t> song = four_part_song();
    const runtime::FarPtr at{runtime::program_segments().data, SONG_AT};
    runtime::copy_in(at, song.data(), song.size());
    ASSERT_FALSE(drivers::mxdrv_load(at, uint16_t(song.size())));
    install_meter_hook();
    meter_ticks = 0;
    drivers::mxdrv_play();
    play_for(300'000'000);
    first = meters_picture();
    bars_first = red_in(144, 72, 272, 76) + red_in(144, 103, 272, 107) + red_in(144, 134, 272, 138);
    marks_first = red_in(8, 80, 368, 96) + red_in(8, 111, 368, 127);
    lamps_first = red_in(288, 74, 320, 76) + red_in(288, 105, 320, 107) + red_in(288, 136, 320, 138);
    keep_screenshot("meters_first.png");
    play_for(700'000'000);
    second = meters_picture();
    keep_screenshot("meters_second.png");
    remove_meter_hook();
    ticks_seen = meter_ticks;
  });
  EXPECT_GT(bars_first, 0);
  EXPECT_GT(marks_first, 0);
  EXPECT_GT(lamps_first, 0);
  EXPECT_NE(first, second);
  EXPECT_GT(ticks_seen, 60);  // about 70 a second at Timer B 200
  // Idle parts (E-H, P-W) stay dark: their records say not in use.
  EXPECT_EQ(red_in(144, 68 + 31 * 4, 272, 68 + 31 * 8), 0);
  EXPECT_EQ(red_in(24, 331, 344, 333), 0);
  // Out again: MXDRV's own hook ends the chain, and the meters stand still.
  EXPECT_EQ(machine.mxdrv()->state_json()["hook_owner"], "driver");
  run([&] { play_for(200'000'000); });
  EXPECT_EQ(meter_ticks, ticks_seen);
}

TEST_F(PlayingMeters, ATickInsideATextOperationLeavesTheTextInItsColour) {
  start();
  const auto text = [] { display::put_text(display::COLOUR_GREEN, 50, 100, "Tempo: +123", display::COLOUR_BLACK, 12); };
  std::string reference;
  int calls = 0, differing = 0;
  const uint16_t ticks_before = meter_ticks;
  run([&] {
    const std::vector<uint8_t> song = four_part_song();
    const runtime::FarPtr at{runtime::program_segments().data, SONG_AT};
    runtime::copy_in(at, song.data(), song.size());
    ASSERT_FALSE(drivers::mxdrv_load(at, uint16_t(song.size())));
    install_meter_hook();
    drivers::mxdrv_play();
    text();
    reference = picture(400, 100, 496, 116);
    const machine::Nanoseconds start_ns = machine.clock().now_ns();
    text();
    calls = int((machine.clock().now_ns() - start_ns) / machine::PLATFORM_CALL_NS);
    // One tick at each platform call of the text's drawing, on top of the song's own.
    for (int delay = 1; delay <= calls; ++delay) {
      machine.clock().schedule_in(delay * machine::PLATFORM_CALL_NS,
                                  [&] { machine.pic().raise(machine::IRQ_SOUND); });
      text();
      if (picture(400, 100, 496, 116) != reference) ++differing;
    }
    remove_meter_hook();
  });
  EXPECT_GT(calls, 50);
  EXPECT_GE(meter_ticks - ticks_before, calls);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace screens
