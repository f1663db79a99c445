// What the selector's drawing costs on the machine, in calls per second: the longest
// put_text line, a message line of kanji, the whole main frame and a panel fill.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "display/frames.h"
#include "display/graphics.h"
#include "display/text.h"
#include "machine/machine.h"

namespace {

// Runs `body` once per iteration inside a DOS program, on a grey screen in
// read-modify-write mode.
void run(benchmark::State& state, const std::function<void()>& body) {
  machine::Machine m{machine::MachineConfig{}};
  m.run_program(
      [&] {
        display::graphics_setup();
        display::clear_graphics(display::COLOUR_BACKGROUND);
        display::grcg_mode(display::GRCG_READ_MODIFY_WRITE);
        for (auto _ : state) body();
        return 0;
      },
      "");
  state.SetItemsProcessed(state.iterations());
}

void BM_PutText40Characters(benchmark::State& state) {
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.MDX";
  run(state, [&] { display::put_text(display::COLOUR_WHITE, 40, 200, text.c_str(), display::COLOUR_BLACK, 40); });
}
BENCHMARK(BM_PutText40Characters);

void BM_PutMessage52Kanji(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 26; ++i) text += "\x8A\xBF\x8E\x9A";  // 漢字
  run(state, [&] { display::put_message(display::COLOUR_RED, text.c_str()); });
}
BENCHMARK(BM_PutMessage52Kanji);

void BM_DrawMainFrame(benchmark::State& state) {
  run(state, [] { display::draw_main_frame(); });
}
BENCHMARK(BM_DrawMainFrame)->Unit(benchmark::kMicrosecond);

void BM_FillPanel(benchmark::State& state) {
  run(state, [] { display::fill_panel(display::COLOUR_BLACK); });
}
BENCHMARK(BM_FillPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
