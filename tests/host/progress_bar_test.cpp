// The progress bar on a terminal: the line for given figures, fitted to the terminal
// so it never wraps; redrawn in place no more often than its period by the clock it is
// given; ended with a newline; and nothing at all where the stream is no terminal.
#include "host/progress_bar.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "host/terminal_text.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// Tests progress drawing in three layers, from plain text up to the real terminal. progress_line
// is checked as a function of its figures alone; ProgressBar is run against a clock, a width and a
// stream that the fixture owns, so time passes only when a test moves it; stderr_terminal is
// checked against a real pseudo-terminal and a pipe put in place of standard error. The bar holds
// callbacks into the fixture or the test's locals, so those must outlive it. Several tests close
// the bar's scope before reading the stream, because its destructor may write too.
constexpr machine::Nanoseconds S = machine::NS_PER_S;

// The speed is sound_ns divided by elapsed: 420 s of sound in 12 s gives 35.0x. With no time
// elapsed there is no quotient, and the line shows --.-x.
struct LineCase {
  const char* name;
  const char* title;
  double fraction;
  std::chrono::nanoseconds elapsed;
  machine::Nanoseconds sound_ns;
  int columns;
  const char* line;
};

class ProgressLines : public testing::TestWithParam<LineCase> {};

TEST_P(ProgressLines, ShowTheFiguresInTheColumnsThereAre) {
  const LineCase& c = GetParam();
  EXPECT_EQ(progress_line(c.title, c.fraction, c.elapsed, c.sound_ns, c.columns), c.line);
}

// Shares round down: 0.999 of 40 cells is 39.96, drawn as 39 and 99%, so a full bar means done.
// The limit is columns - 1. Without a title, the shortest bar needs 29 columns and fits in 30; the
// figures without a bar need 16, so at 16 columns, where 15 are usable, the speed goes as well.
INSTANTIATE_TEST_SUITE_P(
    Figures, ProgressLines,
    testing::Values(
        LineCase{"half", "Song", 0.5, 12s, 420 * S, 80,
                 "Song   50% [####################....................] 0:12  35.0x"},
        LineCase{"almost_is_not_all", "Song", 0.999, 12s, 420 * S, 80,
                 "Song   99% [#######################################.] 0:12  35.0x"},
        LineCase{"all", "Song", 1.0, 12s, 420 * S, 80,
                 "Song  100% [########################################] 0:12  35.0x"},
        LineCase{"out_of_range", "", -0.5, 0s, 0, 40, "  0% [....................] 0:00  --.-x"},
        LineCase{"hours_and_slow", "", 0.25, 3723s, 1861 * S, 40, " 25% [####.............] 1:02:03   0.5x"},
        LineCase{"title_cut_before_the_bar_grows", "A very long song title indeed", 0.5, 12s, 420 * S, 40,
                 "A very\u2026   50% [#####.....] 0:12  35.0x"},
        LineCase{"no_room_for_a_title", "A very long song title indeed", 0.5, 12s, 420 * S, 30,
                 " 50% [#####.....] 0:12  35.0x"},
        LineCase{"no_room_for_a_bar", "Song", 0.5, 12s, 420 * S, 20, " 50% 0:12  35.0x"},
        LineCase{"no_room_for_the_speed", "Song", 0.5, 12s, 420 * S, 16, " 50% 0:12"},
        LineCase{"the_share_alone", "Song", 0.5, 12s, 420 * S, 5, " 50%"},
        LineCase{"nothing_fits", "Song", 0.5, 12s, 420 * S, 4, ""},
        LineCase{"wide_title", "\u6771\u65b9\u7d05\u9b54\u90f7", 0.5, 12s, 420 * S, 80,
                 "\u6771\u65b9\u7d05\u9b54\u90f7   50% [####################....................] 0:12  35.0x"},
        LineCase{"title_without_escapes", "Bad\x1b[2J\ntitle", 0.5, 12s, 420 * S, 80,
                 "Bad [2J title   50% [####################....................] 0:12  35.0x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every width a terminal may have: the line ends before its last column.
TEST(ProgressLine, NeverReachesTheLastColumn) {
  // The last title mixes characters two columns wide with narrow ones, so cutting by bytes or by
  // characters would overrun.
  for (const char* title : {"", "Song", "A very long song title indeed, longer than a terminal is wide at all",
                            "\u6771\u65b9\u7d05\u9b54\u90f7\u301c\u0054\u0068\u0065 \u6771\u65b9"}) {
    for (int columns = 1; columns <= 120; ++columns) {
      for (double fraction : {0.0, 0.37, 1.0}) {
        // Long figures on purpose: 4000 s is 1:06:40, and 900000 / 4000 is 225.0x.
        std::string line = progress_line(title, fraction, 4000s, 900'000 * S, columns);
        // Measured in columns, not bytes. At a width of 1 the line has to be empty.
        EXPECT_LE(terminal_columns(line), columns - 1) << title << " in " << columns << ": " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
      }
    }
  }
}

class ProgressBarRun : public testing::Test {
 protected:
  ProgressBar::Now clock() {
    // Captures the fixture, not the time, so each later change to now is what the bar reads next.
    return [this] { return now; };
  }
  Terminal terminal(int columns) {
    return {true, [this, columns] {
              // Counts the queries, letting a test see when the width is asked for.
              ++columns_asked;
              return columns;
            }};
  }
  // What was drawn, one entry for each carriage return.
  std::vector<std::string> drawings() const {
    std::vector<std::string> parts;
    std::string text = out.str();
    // Without a carriage return the loop is skipped and the list is empty.
    for (size_t at = text.find('\r'); at != std::string::npos;) {
      size_t next = text.find('\r', at + 1);
      // The last drawing runs to the end of the text, so a closing newline stays part of it.
      parts.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
      at = next;
    }
    return parts;
  }

  ProgressBar::WallTime now{};
  std::ostringstream out;
  int columns_asked = 0;
};

TEST_F(ProgressBarRun, RedrawsNoMoreOftenThanItsPeriodAndEndsWithTheFinalLine) {
  {
    ProgressBar bar(out, terminal(40), "", clock());
    bar.update(0.0, 0);  // the first update is drawn at once
    now += 50ms;
    bar.update(0.1, 3 * S);
    now += 49ms;
    bar.update(0.2, 6 * S);
    now += 1ms;
    // The updates at 50 and 99 ms were skipped; at exactly 100 ms one is drawn, with 9 s / 0.1 s =
    // 90.0x. The next, 99 ms later, is skipped again.
    bar.update(0.3, 9 * S);  // the period since the first drawing
    now += 99ms;
    bar.update(0.4, 12 * S);
    now += 9801ms;  // 10 s in all
    // finish takes no share: it draws 100% itself, with 60 s / 10 s = 6.0x.
    bar.finish(60 * S);
    bar.update(0.5, 90 * S);  // after the end: nothing
  }
  EXPECT_EQ(drawings(), (std::vector<std::string>{"  0% [....................] 0:00  --.-x",
                                                   " 30% [######..............] 0:00  90.0x",
                                                   "100% [####################] 0:10   6.0x\n"}));
  // One query per drawing; skipped updates ask for nothing.
  EXPECT_EQ(columns_asked, 3);
}

// A shorter line drawn over a longer one: the rest of the longer one is blanked, no
// further than the terminal is wide now.
TEST_F(ProgressBarRun, AShorterLineBlanksWhatWasLeftOfTheLonger) {
  int columns = 80;
  // The width is captured by reference, so assigning columns acts as a resize.
  ProgressBar bar(out, {true, [&] { return columns; }}, "Song", clock());
  bar.update(0.5, 0);
  columns = 20;
  now += 1s;
  bar.update(0.5, 30 * S);
  std::vector<std::string> lines = drawings();
  ASSERT_EQ(lines.size(), 2u);
  // The first line took 65 columns. The new one takes 16 and gets three blanks, up to 19, the last
  // column but one.
  EXPECT_EQ(lines[1], " 50% 0:01  30.0x   ");
}

TEST_F(ProgressBarRun, AnUnfinishedLineIsEndedSoWhatFollowsStartsAfresh) {
  {
    ProgressBar bar(out, terminal(40), "", clock());
    bar.update(0.25, 0);
  }
  // The newline comes from the destructor, as finish was not called.
  EXPECT_EQ(out.str(), "\r 25% [#####...............] 0:00  --.-x\n");
  out.str("");
  { ProgressBar bar(out, terminal(40), "", clock()); }
  // A bar that drew nothing has no line to end.
  EXPECT_EQ(out.str(), "");
}

TEST_F(ProgressBarRun, WritesNothingWhereTheStreamIsNoTerminal) {
  {
    // A usable width is offered, so the silence can come only from the false flag.
    ProgressBar bar(out, {false, [] { return 80; }}, "Song", clock());
    bar.update(0.5, 0);
    now += 1s;
    bar.update(0.7, 30 * S);
    bar.finish(40 * S);
  }
  {
    // This time without finish, to cover the destructor's newline.
    ProgressBar bar(out, {false, [] { return 80; }}, "Song", clock());
    bar.update(0.5, 0);
  }
  EXPECT_EQ(out.str(), "");
}

// Standard error is `fd`, and $COLUMNS `columns` (unset when none), while it lives.
class StderrAs {
 public:
  // Changes state of the whole process, so two of these must be undone in reverse order, as nested
  // scopes do.
  StderrAs(int fd, const char* columns) : saved_(dup(STDERR_FILENO)) {
    // Copied into a string, because the pointer from getenv may not survive the setenv or unsetenv
    // below.
    if (const char* now = std::getenv("COLUMNS")) saved_columns_ = now;
    dup2(fd, STDERR_FILENO);
    if (columns) {
      setenv("COLUMNS", columns, 1);
    } else {
      unsetenv("COLUMNS");
    }
  }
  ~StderrAs() {
    // Descriptor 2 refers to the original stream again before the saved duplicate is closed.
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    if (saved_columns_) {
      setenv("COLUMNS", saved_columns_->c_str(), 1);
    } else {
      unsetenv("COLUMNS");
    }
  }

 private:
  int saved_;
  // Empty when the variable was unset, which is different from set to "".
  std::optional<std::string> saved_columns_;
};

// The terminal's own width wins over $COLUMNS, and is asked anew as it is resized.
TEST(StderrTerminal, IsATerminalWithTheWidthItHasNow) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  // The other end can be opened only after grantpt and unlockpt. A system without pseudo-terminals
  // skips the test.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal here";
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 57;
  ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
  {
    // 132 differs from both real widths, so a result taken from the variable would show.
    StderrAs as(terminal, "132");
    Terminal stderr_is = stderr_terminal();
    EXPECT_TRUE(stderr_is.is_terminal);
    EXPECT_EQ(stderr_is.columns(), 57);
    size.ws_col = 33;
    ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
    // The same Terminal object answers with the new width, so columns() must not remember the
    // first.
    EXPECT_EQ(stderr_is.columns(), 33);
  }
  close(terminal);
  close(master);
}

TEST(StderrTerminal, OffATerminalItIsNoneAndItsWidthComesFromColumnsOr80) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  struct Case {
    const char* columns;
    int width;
  };
  // Only a whole positive number counts. Trailing letters, zero, a minus sign and a value too
  // large for an int all fall back to 80.
  for (Case c : {Case{"57", 57}, Case{nullptr, 80}, Case{"", 80}, Case{"wide", 80}, Case{"12x", 80}, Case{"0", 80},
                 Case{"-40", 80}, Case{"99999999999999999999", 80}}) {
    // Has to be in place before stderr_terminal is called, and is undone at the end of each round.
    StderrAs as(ends[1], c.columns);
    Terminal stderr_is = stderr_terminal();
    EXPECT_FALSE(stderr_is.is_terminal);
    EXPECT_EQ(stderr_is.columns(), c.width) << (c.columns ? c.columns : "unset");
  }
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace host
