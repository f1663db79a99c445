// What the file list costs on the machine: a scan of a folder of 1,025 songs with the
// sort, and the drawing of a full page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

#include "display/graphics.h"
#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "filelist/scan.h"
#include "machine/machine.h"
#include "support/temp_folder.h"

namespace {

void run(benchmark::State& state, machine::MachineConfig config, const std::function<void()>& body) {
  machine::Machine m{std::move(config)};
  m.run_program(
      [&] {
        display::graphics_setup();
        display::clear_graphics(display::COLOUR_BACKGROUND);
        display::fill_panel(display::COLOUR_BLACK);
        for (auto _ : state) body();
        return 0;
      },
      "");
  state.SetItemsProcessed(state.iterations());
}

// Names in the reverse of the order DOS returns them, so the sort has work to do.
void BM_ScanDirectory1025SongsSorted(benchmark::State& state) {
  hervo::test::TempFolder folder;
  for (int i = 1024; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "S%04d.MDX", i);
    folder.add_file(name);
  }
  machine::MachineConfig config;
  config.drives['A'] = folder.str();
  run(state, config, [] { benchmark::DoNotOptimize(filelist::scan_directory()); });
}
BENCHMARK(BM_ScanDirectory1025SongsSorted)->Unit(benchmark::kMillisecond);

void BM_DrawFullPage(benchmark::State& state) {
  for (uint16_t i = 0; i < filelist::PAGE_ENTRIES; ++i) {
    filelist::FileEntry& entry = filelist::file_list.entries[i];
    entry.flags = i % 5 == 0 ? filelist::KIND_DIR : filelist::KIND_MDX;
    std::snprintf(entry.name, sizeof entry.name, "SONG%04u.MDX", unsigned(i));
  }
  filelist::file_list.count = filelist::PAGE_ENTRIES;
  run(state, {}, [] { filelist::draw_page(0, filelist::PAGE_ENTRIES); });
}
BENCHMARK(BM_DrawFullPage)->Unit(benchmark::kMicrosecond);

}  // namespace
