// How long hervo takes from its start to the first picture of the selector's screen.
//
// Headless: the machine built and the selector run on the virtual clock with the demo
// library until the window's refresh (every 1/60 s of virtual time) would find a
// picture that is not black, and that picture rendered: the machine's share of the
// window's start. The fonts are read once per process, so the iterations after the
// first find them read.
//
// Window: the hervo program itself started on an X server of its own (Xvfb) with
// --mute --verbose, timed from the fork to its line on stderr that the first picture is
// on screen; `reported` is the time that line gives (from the process's start). Skipped
// where Xvfb is not installed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/headless.h"
#include "host/options.h"
#include "host/screen_image.h"
#include "machine/machine.h"
#include "support/xvfb.h"

namespace {

const std::string LIBRARY = std::string(HERVO_SOURCE_DIR) + "/demo";
constexpr machine::Nanoseconds REFRESH_NS = machine::NS_PER_S / 60;

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
  const host::HostOptions options = std::get<host::HostOptions>(host::parse_options({"--headless", LIBRARY}));
  std::vector<uint32_t> frame(host::SCREEN_DOTS);
  double virtual_ms = 0;
  for (auto _ : state) {
    machine::Machine machine(options.machine);
    bool shown = false;
    std::function<void()> refresh = [&] {
      host::render_frame(machine, std::span<uint32_t, host::SCREEN_DOTS>(frame));
      shown = std::ranges::any_of(frame, [](uint32_t dot) { return dot != 0; });
      if (shown) return machine.request_stop();
      machine.clock().schedule_in(REFRESH_NS, refresh);
    };
    machine.clock().schedule_in(REFRESH_NS, refresh);
    machine.run_program(host::default_program(), "");
    if (!shown) state.SkipWithError("the selector showed no picture");
    virtual_ms = double(machine.clock().now_ns()) / double(machine::NS_PER_MS);
  }
  state.counters["virtual_ms"] = virtual_ms;
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond);

bool read_byte(int fd, char& c) { return ::read(fd, &c, 1) == 1; }

// One line from `fd`; none at its end.
std::optional<std::string> read_line(int fd) {
  std::string line;
  char c = 0;
  while (read_byte(fd, c)) {
    if (c == '\n') return line;
    line += c;
  }
  return line.empty() ? std::nullopt : std::optional(line);
}

// An X server of its own, 1920 x 1080, and its display name; stopped with the object.
class PrivateX {
 public:
  PrivateX() : name_(test_support::start_xvfb("1920x1080x24", server_)) {}
  ~PrivateX() {
    if (server_ > 0) test_support::stop_xvfb(server_);
  }
  PrivateX(const PrivateX&) = delete;
  PrivateX& operator=(const PrivateX&) = delete;

  const std::string& name() const { return name_; }

 private:
  pid_t server_ = -1;
  std::string name_;
};

// hervo on `display` until its --verbose line: the seconds from the fork to the line,
// and the milliseconds the line names; none when it ended without one.
struct Start {
  double seconds;
  double reported_ms;
};

std::optional<Start> start_hervo(const std::string& display) {
  int errors[2];
  if (pipe(errors) != 0) return std::nullopt;
  auto forked = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    close(errors[0]);
    dup2(errors[1], 2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("DISPLAY", display.c_str(), 1);
    execl(HERVO_EXECUTABLE, HERVO_EXECUTABLE, "--mute", "--verbose", "--scale", "2", nullptr);
    _exit(127);
  }
  close(errors[1]);
  const std::string opening = "hervo: first picture ";
  std::optional<Start> start;
  while (std::optional<std::string> line = read_line(errors[0])) {
    if (line->rfind(opening, 0) != 0) continue;
    std::chrono::duration<double> taken = std::chrono::steady_clock::now() - forked;
    start = Start{taken.count(), std::stod(line->substr(opening.size()))};
    break;
  }
  kill(child, SIGTERM);
  while (read_line(errors[0])) {
  }
  close(errors[0]);
  waitpid(child, nullptr, 0);
  return start;
}

void BM_WindowStartToFirstPicture(benchmark::State& state) {
  PrivateX x;
  if (x.name().empty()) {
    state.SkipWithError("Xvfb is not installed (Debian package xvfb)");
    return;
  }
  double reported_ms = 0;
  for (auto _ : state) {
    std::optional<Start> start = start_hervo(x.name());
    if (!start) {
      state.SkipWithError("hervo showed no picture");
      return;
    }
    state.SetIterationTime(start->seconds);
    reported_ms += start->reported_ms;
  }
  state.counters["reported_ms"] = benchmark::Counter(reported_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowStartToFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
