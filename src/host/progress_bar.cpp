/*
 * Shares out a budget of terminal columns among title, percentage, bar, time and speed, and
 * redraws the resulting line in place with a carriage return. Calls to update() are limited by the
 * clock, while finish() forces a last drawing and ends the line. Both go through draw(), which
 * asks for the width anew and remembers how wide its line was, so the next one can blank out a
 * longer tail.
 */
#include "host/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/terminal_text.h"

namespace host {
namespace {

constexpr int DEFAULT_COLUMNS = 80;
constexpr int MIN_BAR = 10;
constexpr int EASY_BAR = 20;  // before the title gets more than its least
constexpr int MAX_BAR = 40;
constexpr int MIN_TITLE = 8;
// The width of "%3d%%", from "  0%" to "100%".
constexpr int PERCENT_COLUMNS = 4;

int stderr_columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    long value = std::strtol(columns, &end, 10);
    // The whole string must be a number, so "80x" or an empty value falls through to the default.
    // The upper limit keeps the cast to int in range.
    if (end != columns && *end == '\0' && value > 0 && value < 100'000) return int(value);
  }
  return DEFAULT_COLUMNS;
}

std::string clock_text(std::chrono::nanoseconds elapsed) {
  long long s = std::chrono::duration_cast<std::chrono::seconds>(std::max(elapsed, std::chrono::nanoseconds(0))).count();
  char text[32];
  if (s >= 3600) {
    // For example, 3725 s gives "1:02:05".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

// Unknown until some wall time has passed.
std::string speed_text(std::chrono::nanoseconds elapsed, machine::Nanoseconds sound_ns) {
  // Avoids dividing by zero. The placeholder is six columns wide, like " 35.2x", so the line keeps
  // its length.
  if (elapsed.count() <= 0) return " --.-x";
  double speed = double(sound_ns) / double(elapsed.count());
  char text[32];
  std::snprintf(text, sizeof text, speed < 1000 ? "%5.1fx" : "%.0fx", speed);
  return text;
}

// Takes `wanted` of `room` if it is there.
bool fits(int& room, int wanted) {
  // All or nothing: on failure `room` is left as it was for the next, smaller part.
  if (wanted > room) return false;
  room -= wanted;
  return true;
}

// Takes up to `wanted` of `room`.
int take(int& room, int wanted) {
  // `room` must not be negative here, as std::clamp needs its low bound at or below its high one.
  // A negative `wanted` takes nothing.
  int got = std::clamp(wanted, 0, room);
  room -= got;
  return got;
}

}  // namespace

Terminal stderr_terminal() { return {isatty(STDERR_FILENO) == 1, stderr_columns}; }

std::string progress_line(const std::string& title, double fraction, std::chrono::nanoseconds elapsed,
                          machine::Nanoseconds sound_ns, int columns) {
  // std::clamp would let a NaN through, and converting that to int is undefined.
  fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
  int percent = int(std::floor(fraction * 100));
  std::string time = clock_text(elapsed);
  std::string speed = speed_text(elapsed, sound_ns);
  // The last column stays empty: a terminal may wrap on writing there. What does not
  // fit goes in the order: the title, the bar, the speed, the time.
  int room = columns - 1 - PERCENT_COLUMNS;
  // With 4 columns `room` is -1 and nothing is shown; with 5 it is 0 and the percentage stands
  // alone.
  if (room < 0) return "";
  bool show_time = fits(room, 1 + int(time.size()));
  bool show_speed = show_time && fits(room, 1 + int(speed.size()));
  // The bar and the title share what is left, each at its least first.
  int bar = show_speed && fits(room, 3 + MIN_BAR) ? MIN_BAR : 0;
  int title_columns = terminal_columns(title);
  int title_room = bar > 0 ? std::min(MIN_TITLE, title_columns) : 0;
  if (title_room > 0 && !fits(room, 2 + title_room)) title_room = 0;
  // For 80 columns, "0:12", " 35.2x" and a title of 20, 50 columns are left after the bar's least.
  // The title's 8 and its gap leave 40, the bar grows to 20, the title to 20, and the bar takes
  // the last 18 to reach 38. The line is then 79 wide.
  if (bar > 0) bar += take(room, EASY_BAR - bar);
  if (title_room > 0) title_room += take(room, title_columns - title_room);
  if (bar > 0) bar += take(room, MAX_BAR - bar);

  std::string line;
  if (title_room > 0) line += terminal_fit(title, title_room) + "  ";
  char text[8];
  std::snprintf(text, sizeof text, "%3d%%", percent);
  line += text;
  if (bar > 0) {
    // Rounded down like the percentage: 0.42 of 20 fills 8, and the bar is full only at 1.
    int filled = int(std::floor(fraction * bar));
    line += " [" + std::string(size_t(filled), '#') + std::string(size_t(bar - filled), '.') + "]";
  }
  if (show_time) line += " " + time;
  if (show_speed) line += " " + speed;
  return line;
}

// Members are initialised in the order they are declared, so now_ must stay declared before
// start_, which calls it.
ProgressBar::ProgressBar(std::ostream& out, Terminal terminal, std::string title, Now now)
    : out_(out), terminal_(std::move(terminal)), title_(std::move(title)), now_(std::move(now)), start_(now_()) {}

ProgressBar::~ProgressBar() {
  if (drawn_ && !finished_) out_ << '\n' << std::flush;
}

void ProgressBar::update(double fraction, machine::Nanoseconds sound_ns) {
  if (!terminal_.is_terminal || finished_) return;
  WallTime now = now_();
  if (drawn_ && now - last_draw_ < REDRAW_PERIOD) return;
  draw(fraction, sound_ns, now);
}

void ProgressBar::finish(machine::Nanoseconds sound_ns) {
  if (!terminal_.is_terminal || finished_) return;
  // Skips the REDRAW_PERIOD check, so the 100 % line is not dropped when an update came just
  // before.
  draw(1, sound_ns, now_());
  finished_ = true;
  if (drawn_) out_ << '\n' << std::flush;
}

void ProgressBar::draw(double fraction, machine::Nanoseconds sound_ns, WallTime now) {
  // Calling an empty std::function would throw.
  int columns = terminal_.columns ? terminal_.columns() : DEFAULT_COLUMNS;
  std::string line = progress_line(title_, fraction, now - start_, sound_ns, columns);
  // Counted in columns, since UTF-8 text may have more bytes than columns. A line of 55 after one
  // of 60 is followed by 5 spaces, or fewer on a terminal that has become too narrow.
  int line_columns = terminal_columns(line);
  // Spaces over what is left of the longer line before.
  int clear = std::clamp(drawn_columns_ - line_columns, 0, std::max(columns - 1 - line_columns, 0));
  out_ << '\r' << line << std::string(size_t(clear), ' ') << std::flush;
  last_draw_ = now;
  drawn_ = true;
  drawn_columns_ = line_columns;
}

}  // namespace host
