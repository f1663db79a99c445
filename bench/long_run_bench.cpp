// Two hours of virtual time on the demo library: auto play of marked songs (each played
// twice, L2), all of them marked and played in turn, the screens opened and left, the
// tempo held up and down, parts switched, folders entered and left, songs faded. The
// machine's sound is rendered all along, as in the window. The resident set size and
// the heap in use are read at the start of every round of keys (every six virtual
// minutes); from the first on they must stay flat.
//
//   build/release/bench/long_run_bench            (one and a half minutes of CPU)
//
// prints the table of virtual minutes, RSS and heap in use, and the counters
// rss_first_mib (after the first round), rss_last_mib, rss_growth_kib and
// heap_growth_kib (last minus first).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/key_player.h"
#include "host/options.h"
#include "host/scripted_run.h"
#include "host/run_sound.h"
#include "machine/machine.h"
#include "machine/sound/machine_audio.h"

namespace {

using machine::Nanoseconds;
using machine::NS_PER_S;

constexpr Nanoseconds RUN_NS = 2 * 60 * 60 * NS_PER_S;
// A round of keys takes about five minutes; one starts every six.
constexpr Nanoseconds ROUND_NS = 6 * 60 * NS_PER_S;

uint64_t heap_kib() { return mallinfo2().uordblks / 1024; }

uint64_t rss_kib() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * uint64_t(sysconf(_SC_PAGESIZE)) / 1024;
}

// About five minutes of keys, played anew every six minutes. Each part starts at the root
// folder (MORE, NIGHT.KDD, then the songs), and ESC comes only on a panel screen or
// while auto play runs, where it does not end the selector.
std::string round_of_keys() {
  std::ostringstream keys;
  // Every song marked and played in marking order; the next one early now and then;
  // the tempo held up, down and boosted while it plays; auto play stopped.
  keys << "YEN wait:500 HOME RETURN wait:40000 hold:F5:3000 wait:20000 hold:F4:3000 wait:15000 SPACE wait:30000 ";
  keys << "hold:GRPH:4000 wait:15000 RETURN wait:30000 ESC wait:1000 ";
  // The panel screens in turn, changed and left, while the song plays on.
  keys << "F6 DOWN RIGHT RIGHT wait:2000 ESC wait:500 F7 DOWN RIGHT wait:2000 ESC wait:500 ";
  keys << "F8 DOWN RIGHT wait:2000 ESC wait:500 ";
  // Single songs from the list, parts switched, a song faded, titles shown with CAPS.
  keys << "YEN wait:500 DOWN DOWN DOWN RETURN wait:20000 1 2 3 wait:5000 1 2 3 F2 wait:15000 F1 wait:10000 ";
  keys << "F3 wait:8000 caps DOWN DOWN UP caps ROLLUP ROLLDOWN wait:1000 ";
  // A folder opened and left; three songs marked and played.
  keys << "YEN wait:500 RETURN wait:2000 BS wait:1000 ";
  keys << "YEN wait:500 DOWN DOWN SPACE SPACE SPACE RETURN wait:60000 ESC wait:1000 ";
  return keys.str();
}

void BM_TwoHoursOfAutoPlay(benchmark::State& state) {
  for (auto _ : state) {
    host::ParseResult parsed = host::parse_options({"--headless", std::string(HERVO_SOURCE_DIR) + "/demo", "--", "L2"});
    host::HostOptions options = std::get<host::HostOptions>(parsed);
    const std::vector<host::KeyToken> round = host::parse_key_script(round_of_keys());
    const host::ScriptTiming timing{options.key_gap_ms * machine::NS_PER_MS, std::nullopt};
    machine::Machine machine(options.machine);
    machine.audio().attach([](std::span<const int16_t>) {}, host::RunSound::DEVICE_PERIOD_NS);
    struct Sample {
      uint64_t minute, rss_kib, heap_kib;
    };
    std::vector<Sample> samples;
    samples.reserve(RUN_NS / ROUND_NS + 1);
    // Each round's keys are scheduled as it starts, when the one before is over; the
    // sizes are read there, each time at the same point of the round.
    std::unique_ptr<host::KeyScriptPlayer> player;
    std::function<void()> next_round = [&] {
      if (player) samples.push_back({machine.clock().now_ns() / (60 * NS_PER_S), rss_kib(), heap_kib()});
      player = std::make_unique<host::KeyScriptPlayer>(machine, round, timing, [](const host::Capture&) {});
      machine.clock().schedule_in(ROUND_NS, next_round);
    };
    machine.clock().schedule_at(0, next_round);
    machine.clock().schedule_at(RUN_NS, [&] { machine.request_stop(); });
    std::ostringstream out, errors;
    int status = host::run_scripted(machine, host::default_program(), options, {}, timing,
                                    [](const host::Capture&) {}, out, errors);
    machine.audio().detach();
    if (status != host::STATUS_STILL_RUNNING) state.SkipWithError("the selector ended before the two hours");
    std::printf("virtual min   RSS KiB   heap KiB\n");
    for (const Sample& s : samples) {
      std::printf("%11llu %9llu %10llu\n", (unsigned long long)s.minute, (unsigned long long)s.rss_kib,
                  (unsigned long long)s.heap_kib);
    }
    if (samples.size() >= 2) {
      state.counters["rss_first_mib"] = double(samples.front().rss_kib) / 1024;
      state.counters["rss_last_mib"] = double(samples.back().rss_kib) / 1024;
      state.counters["rss_growth_kib"] = double(samples.back().rss_kib) - double(samples.front().rss_kib);
      state.counters["heap_growth_kib"] = double(samples.back().heap_kib) - double(samples.front().heap_kib);
    }
  }
}
BENCHMARK(BM_TwoHoursOfAutoPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
