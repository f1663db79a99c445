#pragma once
// A one-line progress bar on a terminal (standard error) while a long job runs:
//
//   Song title  42% [########............] 0:12 35.2x
//
// the share done, the wall time since the start and the speed in multiples of real
// time (sound made / wall time). It is redrawn in place at most every REDRAW_PERIOD and
// never wider than the terminal less one column, so it cannot wrap; a narrow terminal
// loses the title first, then the bar, then the speed and the time. Where the stream is
// no terminal (a file, a pipe, a log) nothing at all is written.

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "machine/core/clock.h"

namespace host {

// What the bar knows of where it draws.
struct Terminal {
  bool is_terminal = false;
  // Asked at each drawing: the window may be resized meanwhile.
  std::function<int()> columns;
};

// Standard error: whether it is a terminal, and its width from the terminal itself,
// else from $COLUMNS, else 80.
Terminal stderr_terminal();

// The text of one drawing for `columns` columns (without the carriage return).
// `title` is UTF-8; `fraction` is clamped to 0..1 and shown rounded down, so 100 % only
// when all is done.
std::string progress_line(const std::string& title, double fraction, std::chrono::nanoseconds elapsed,
                          machine::Nanoseconds sound_ns, int columns);

class ProgressBar {
 public:
  using WallTime = std::chrono::steady_clock::time_point;
  using Now = std::function<WallTime()>;

  static constexpr std::chrono::milliseconds REDRAW_PERIOD{100};

  // The elapsed time counts from here.
  ProgressBar(std::ostream& out, Terminal terminal, std::string title,
              Now now = [] { return std::chrono::steady_clock::now(); });
  // A line drawn and not finished is ended, so what is written next starts afresh.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // `fraction` of the job done, `sound_ns` of sound made so far. Drawn when the last
  // drawing is REDRAW_PERIOD old or more (or there was none).
  void update(double fraction, machine::Nanoseconds sound_ns);
  // The last drawing at 100 %, and the line ended. Later updates are ignored.
  void finish(machine::Nanoseconds sound_ns);

 private:
  void draw(double fraction, machine::Nanoseconds sound_ns, WallTime now);

  std::ostream& out_;
  Terminal terminal_;
  std::string title_;
  Now now_;
  WallTime start_;
  WallTime last_draw_{};
  bool drawn_ = false;
  bool finished_ = false;
  int drawn_columns_ = 0;  // of the line on the screen, cleared by the next drawing
};

}  // namespace host
