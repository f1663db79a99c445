// A run that ends while a song plays. Wherever its end falls (between two VRAM writes of
// the meters, in MXDRV's tick, in the vsync handler, in a destructor's calls), the run
// ends still running, soon after, and writes every capture whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "host/capture.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/run_sound.h"
#include "host/scripted_run.h"
#include "host_fixture.h"
#include "machine/machine.h"
#include "machine/sound/machine_audio.h"
#include "machine/sound/wav_writer.h"

namespace host {
namespace {

using machine::Nanoseconds;
using machine::NS_PER_MS;
using machine::PLATFORM_CALL_NS;

// The demo library with CIRCUIT.MDX started from the list; the song plays from about
// 0.3 s on, its meters drawn at each tick of the driver.
const char* const START_SONG = "DOWN DOWN DOWN RETURN";
constexpr Nanoseconds SWEEP_FROM_NS = 590 * NS_PER_MS;  // after the last key
constexpr Nanoseconds SWEEP_SPAN_NS = 90 * NS_PER_MS;
constexpr int SPANS = 10;
// Around each span, a little of the main line before and after it.
constexpr Nanoseconds MARGIN_NS = 10'000;

struct Span {
  Nanoseconds from_ns, to_ns;  // after the last key
};

struct Ended {
  int status;
  Nanoseconds late_ns;  // from the moment the stop was due to the machine's last call
  bool in_service;      // a hardware interrupt was being served at that moment
  bool left_in_service;  // one was still in service when the machine had stopped
  Nanoseconds run_ns;
};

HostOptions options_writing(const std::function<std::string(const std::string&)>& path) {
  HostOptions options = std::get<HostOptions>(parse_options({"--headless", std::string(HERVO_SOURCE_DIR) + "/demo"}));
  options.screenshot_path = path("s.png");
  options.dump_path = path("d.json");
  options.wav_path = path("w.wav");
  return options;
}

// As the headless runner runs, with the end `tail_ns` after the last key; `watch`
// is given the machine before the program starts.
Ended run_ending(const HostOptions& options, Nanoseconds tail_ns,
                 const std::function<void(machine::Machine&, Nanoseconds)>& watch = {}) {
  std::vector<KeyToken> tokens = parse_key_script(START_SONG);
  machine::Machine machine(options.machine);
  RunSound sound(machine, options.wav_path, nullptr);
  const Nanoseconds gap_ns = options.key_gap_ms * NS_PER_MS;
  const Nanoseconds last_key_ns = gap_ns * tokens.size();
  const Nanoseconds due_ns = last_key_ns + tail_ns;
  bool in_service = false;
  machine.clock().schedule_at(due_ns, [&] { in_service = machine.pic().in_service() != 0; });
  if (watch) watch(machine, last_key_ns);
  std::ostringstream out, errors;
  int status = run_scripted(machine, default_program(), options, tokens, ScriptTiming{gap_ns, tail_ns},
                            [&machine](const Capture& capture) { write_capture(machine, capture); }, out, errors);
  sound.finish();
  Nanoseconds end_ns = machine.clock().now_ns();
  return {status, end_ns - due_ns, in_service, machine.pic().in_service() != 0, end_ns};
}

// Where the hardware interrupts are served in the sweep's part of the song, sampled
// at every platform call's worth of time in one run that goes past it.
std::vector<Span> service_spans() {
  static const std::vector<Span> spans = [] {
    std::vector<Span> found;
    HostOptions options = std::get<HostOptions>(parse_options({"--headless", std::string(HERVO_SOURCE_DIR) + "/demo"}));
    std::function<void()> sample;
    machine::Machine* watched = nullptr;
    Nanoseconds origin = 0;
    bool serving = false;
    sample = [&] {
      machine::Machine& m = *watched;
      Nanoseconds at = m.clock().now_ns() - origin;
      bool now_serving = m.pic().in_service() != 0;
      if (now_serving && !serving) found.push_back({at, at});
      if (now_serving) found.back().to_ns = at;
      serving = now_serving;
      if (at < SWEEP_FROM_NS + SWEEP_SPAN_NS) m.clock().schedule_in(PLATFORM_CALL_NS, sample);
    };
    run_ending(options, SWEEP_FROM_NS + SWEEP_SPAN_NS + NS_PER_MS, [&](machine::Machine& m, Nanoseconds last_key_ns) {
      watched = &m;
      origin = last_key_ns;
      m.clock().schedule_at(last_key_ns + SWEEP_FROM_NS, sample);
    });
    return found;
  }();
  return spans;
}

// The screenshot, the dump of a machine still running, and a WAV file whose header
// holds its length and whose sound lasts from the start to between `from_ns` and `to_ns`.
class StopCaptures : public ScratchFolder {
 protected:
  void expect_captures_whole(Nanoseconds from_ns, Nanoseconds to_ns) {
    Png png = read_png("s.png");
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 400);
    nlohmann::json dump = nlohmann::json::parse(read("d.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    EXPECT_EQ(dump["running"], true);
    std::string wav = read("w.wav");
    constexpr size_t HEADER_BYTES = machine::sound::WavWriter::HEADER_BYTES;
    ASSERT_GE(wav.size(), HEADER_BYTES);
    uint32_t riff_bytes = 0, data_bytes = 0;
    std::memcpy(&riff_bytes, wav.data() + 4, 4);
    std::memcpy(&data_bytes, wav.data() + HEADER_BYTES - 4, 4);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(riff_bytes, wav.size() - 8);
    EXPECT_EQ(data_bytes, wav.size() - HEADER_BYTES);
    auto frames = [](Nanoseconds ns) { return ns * machine::sound::OUTPUT_RATE_HZ / machine::NS_PER_S; };
    EXPECT_GE(data_bytes / 4, frames(from_ns));
    EXPECT_LE(data_bytes / 4, frames(to_ns) + 1);
  }
};

class EndWhilePlaying : public StopCaptures, public testing::WithParamInterface<int> {};

TEST(EndWhilePlayingSpans, TheSweepHoldsTicksOfTheDriver) {
  // The tick with its meters takes a good many platform calls; the vsync handler a few.
  std::vector<Span> spans = service_spans();

  ASSERT_GE(spans.size(), size_t(SPANS));
  int long_ones = 0;
  for (int i = 0; i < SPANS; ++i) long_ones += spans[i].to_ns - spans[i].from_ns > 100 * PLATFORM_CALL_NS;
  EXPECT_GE(long_ones, 3);
}

// Every platform call's moment of one served interrupt, and a little of the main line
// around it, as the end of a run.
TEST_P(EndWhilePlaying, AtEveryCallOfAnInterruptTheRunStillEndsWhole) {
  std::vector<Span> spans = service_spans();
  ASSERT_GT(spans.size(), size_t(GetParam()));
  const Span span = spans[size_t(GetParam())];
  HostOptions options = options_writing([this](const std::string& name) { return path(name); });
  int inside = 0;
  for (Nanoseconds tail = span.from_ns - MARGIN_NS; tail <= span.to_ns + MARGIN_NS; tail += PLATFORM_CALL_NS) {
    SCOPED_TRACE("ending " + std::to_string(tail) + " ns after the last key");
    Ended ended = run_ending(options, tail);
    ASSERT_EQ(ended.status, STATUS_STILL_RUNNING);
    // The handlers under way run to their end (their end of interrupt given), and no
    // new one starts.
    EXPECT_FALSE(ended.left_in_service);
    EXPECT_LT(ended.late_ns, span.to_ns - span.from_ns + MARGIN_NS);
    inside += ended.in_service;
    // The sound of the whole run, to its last call.
    expect_captures_whole(ended.run_ns, ended.run_ns);
    if (HasFailure()) return;
  }
  EXPECT_GE(inside, int((span.to_ns - span.from_ns) / PLATFORM_CALL_NS));
}

INSTANTIATE_TEST_SUITE_P(Spans, EndWhilePlaying, testing::Range(0, SPANS));

struct Command {
  const char* keys;
  int tail_ms;
  Nanoseconds script_ms;  // the keys' time before the tail, at 50 ms a token
};

class EndThroughTheProgram : public StopCaptures, public testing::WithParamInterface<Command> {
 protected:
  int hervo(const Command& command) {
    std::string line = "cd '" + path("") + "' && '" HERVO_EXECUTABLE "' --headless '" HERVO_SOURCE_DIR "/demo' --keys '" +
                       command.keys + "' --tail-ms " + std::to_string(command.tail_ms) +
                       " --screenshot s.png --dump d.json --wav w.wav >out.txt 2>err.txt";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Ends that fall inside the driver's tick with its meters.
TEST_P(EndThroughTheProgram, EndsStillRunningWithItsCaptures) {
  const Command command = GetParam();
  EXPECT_EQ(hervo(command), STATUS_STILL_RUNNING) << read("err.txt");
  const Nanoseconds due_ns = (command.script_ms + Nanoseconds(command.tail_ms)) * NS_PER_MS;
  expect_captures_whole(due_ns, due_ns + NS_PER_MS);
}

INSTANTIATE_TEST_SUITE_P(Commands, EndThroughTheProgram,
                         testing::Values(Command{"DOWN DOWN DOWN RETURN", 600, 200},
                                         Command{"RIGHT RIGHT RETURN wait:1000 hold:F5:20000 wait:300", 2, 21600},
                                         Command{"RIGHT RIGHT RETURN wait:1000 hold:F5:20000 wait:300", 19, 21600},
                                         Command{"RIGHT RIGHT RETURN wait:1000 hold:F5:20000 wait:300", 51, 21600}));

}  // namespace
}  // namespace host
