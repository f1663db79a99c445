// A song's title on a terminal line: counted in the columns it takes, made harmless
// (no control codes, nothing that is not UTF-8) and cut to fit with an ellipsis,
// never through a character.
#include "host/terminal_text.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct TextCase {
  const char* name;
  const char* text;
  int columns;      // to fit in
  const char* fit;  // what is shown
  int fit_columns;
};

class TerminalText : public testing::TestWithParam<TextCase> {};

TEST_P(TerminalText, FitsAndCounts) {
  const TextCase& c = GetParam();
  std::string shown = terminal_fit(c.text, c.columns);
  EXPECT_EQ(shown, c.fit);
  EXPECT_EQ(terminal_columns(shown), c.fit_columns);
  EXPECT_LE(c.fit_columns, c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalText,
    testing::Values(TextCase{"fits", "Song", 10, "Song", 4}, TextCase{"exactly", "Song", 4, "Song", 4},
                    TextCase{"cut", "Songbook", 5, "Son\u2026", 5}, TextCase{"no_room", "Song", 0, "", 0},
                    TextCase{"room_for_the_ellipsis_alone", "Song", 2, "\u2026", 2},
                    TextCase{"not_even_that", "Song", 1, "", 0},
                    TextCase{"wide", "\u6771\u65b9\u7d05", 6, "\u6771\u65b9\u7d05", 6},
                    // A wide character is never halved: a column is left unused.
                    TextCase{"wide_cut", "\u6771\u65b9\u7d05", 5, "\u6771\u2026", 4},
                    TextCase{"wide_cut_even", "\u6771\u65b9\u7d05\u9b54", 6, "\u6771\u65b9\u2026", 6},
                    // Two wide where a CJK terminal draws them so.
                    TextCase{"symbols", "\u2605\u266a\u2192\u00d7\u25cb\u03b1", 12,
                             "\u2605\u266a\u2192\u00d7\u25cb\u03b1", 12},
                    TextCase{"full_width_forms", "\uff21\uff22", 4, "\uff21\uff22", 4},
                    TextCase{"combining_mark", "e\u0301te", 3, "e\u0301te", 3},
                    TextCase{"controls_become_spaces", "a\x1b[31mb\tc\x7f\u009b", 20, "a [31mb c  ", 11},
                    TextCase{"not_utf8", "a\x82\xa0z", 10, "a\ufffd\ufffdz", 4},
                    TextCase{"cut_sequence", "ab\xe6\x9d", 10, "ab\ufffd\ufffd", 4},
                    TextCase{"overlong_slash", "\xc0\xaf", 10, "\ufffd\ufffd", 2},
                    TextCase{"surrogate", "\xed\xa0\x80", 10, "\ufffd\ufffd\ufffd", 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host
