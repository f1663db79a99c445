// How fast the headless runner plays: the selector on the machine with the demo
// library, the 16-part SKYRACE.MDX chosen from the list and played for a minute with
// every meter moving, as a headless run does it (no sound rendered). The `realtime`
// counter is the virtual time run per second of work (the speed-up over real time).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/headless.h"
#include "host/options.h"
#include "host/scripted_run.h"
#include "machine/machine.h"

namespace {

// SKYRACE.MDX is the third column's second entry of the root folder's list.
constexpr const char* PLAY_SKYRACE = "wait:300 RIGHT RIGHT DOWN RETURN wait:60000";

void BM_HeadlessSixteenPartSong(benchmark::State& state) {
  host::ParseResult parsed =
      host::parse_options({"--headless", std::string(HERVO_SOURCE_DIR) + "/demo", "--keys", PLAY_SKYRACE});
  const host::HostOptions options = std::get<host::HostOptions>(parsed);
  const std::vector<host::KeyToken> tokens = host::read_key_script(options);
  double virtual_seconds = 0;
  for (auto _ : state) {
    machine::Machine machine(options.machine);
    std::ostringstream out, errors;
    host::ScriptTiming timing{options.key_gap_ms * machine::NS_PER_MS, options.tail_ms * machine::NS_PER_MS};
    int status = host::run_scripted(machine, host::default_program(), options, tokens, timing, [](const host::Capture&) {}, out, errors);
    if (status != host::STATUS_STILL_RUNNING) state.SkipWithError("the selector ended before the script did");
    virtual_seconds += double(machine.clock().now_ns()) / double(machine::NS_PER_S);
  }
  state.counters["realtime"] = benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessSixteenPartSong)->Unit(benchmark::kMillisecond);

}  // namespace
