// What the window pays for a picture of the main screen: the 640 x 400 rendering of
// graphics and text that it shows on every refresh.
#include <benchmark/benchmark.h>

#include "host/screen_image.h"
#include "machine/machine.h"
#include "machine/pc98/graphics.h"
#include "screens/now_playing.h"

namespace {

void BM_RenderMainScreen(benchmark::State& state) {
  machine::Machine m{machine::MachineConfig{}};
  std::vector<uint32_t> frame(host::SCREEN_DOTS);
  m.run_program(
      [&] {
        screens::draw_main_screen();
        m.graphics().set_shown(true);
        for (auto _ : state) {
          host::render_frame(m, std::span<uint32_t, host::SCREEN_DOTS>(frame));
          benchmark::DoNotOptimize(frame.data());
        }
        return 0;
      },
      "");
}
BENCHMARK(BM_RenderMainScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
