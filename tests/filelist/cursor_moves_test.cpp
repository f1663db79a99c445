// The cursor moves: wrap-around within the page for the arrows, the page turns and
// the steps across a page's edge, and what each leaves on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "filelist/cursor_moves.h"
#include "filelist/list_page.h"
#include "list_fixture.h"

namespace filelist {
namespace {

struct Move {
  const char* label;
  uint16_t count, page_start, cursor;
  void (*move)();
  uint16_t to_page_start, to_cursor;
};

void PrintTo(const Move& m, std::ostream* os) { *os << m.label; }

class CursorMove : public ListPanel, public testing::WithParamInterface<Move> {
 protected:
  // The list page as the main loop shows it, with the cursor box.
  void show(uint16_t count, uint16_t page_start, uint16_t cursor) {
    make_song_list(count);
    file_list.page_start = page_start;
    file_list.cursor = cursor;
    draw([=] {
      draw_page(page_start, uint16_t(std::min(page_start + PAGE_ENTRIES, int(count))));
      if (count != 0) draw_cursor(cursor);
    });
  }
};

void page_next_move() { page_next(); }
void page_prev_move() { page_prev(); }

// The screen after a move is the page it ends on with the box at its cursor alone: the
// old box is gone, on the page or with it.
TEST_P(CursorMove, EndsOnItsPageAndEntryWithTheBoxThereAlone) {
  const Move& m = GetParam();
  show(m.count, m.page_start, m.cursor);
  draw(m.move);
  EXPECT_EQ(file_list.page_start, m.to_page_start);
  EXPECT_EQ(file_list.cursor, m.to_cursor);
  const std::string after = panel();
  show(m.count, m.to_page_start, m.to_cursor);
  EXPECT_EQ(difference(after, panel()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CursorMove,
    testing::Values(
        // 43 entries: the second page holds index 42 alone, and every arrow stays there.
        Move{"one_on_page_right", 43, 42, 42, cursor_right, 42, 42},
        Move{"one_on_page_left", 43, 42, 42, cursor_left, 42, 42},
        Move{"one_on_page_down", 43, 42, 42, cursor_down, 42, 42},
        Move{"one_on_page_up", 43, 42, 42, cursor_up, 42, 42},
        // 10 entries: four rows, the last with one entry.
        Move{"ten_up_from_0", 10, 0, 0, cursor_up, 0, 9},
        Move{"ten_left_from_0", 10, 0, 0, cursor_left, 0, 9},
        Move{"ten_down_from_9", 10, 0, 9, cursor_down, 0, 0},
        Move{"ten_up_from_1", 10, 0, 1, cursor_up, 0, 7},
        Move{"ten_up_from_2", 10, 0, 2, cursor_up, 0, 8},
        Move{"ten_right_from_9", 10, 0, 9, cursor_right, 0, 0},
        Move{"ten_down_from_8", 10, 0, 8, cursor_down, 0, 2},
        Move{"ten_up_from_4", 10, 0, 4, cursor_up, 0, 1},
        // A full page of a longer list.
        Move{"full_up_from_1", 100, 0, 1, cursor_up, 0, 40},
        Move{"full_down_from_40", 100, 0, 40, cursor_down, 0, 1},
        Move{"full_right_from_41", 100, 0, 41, cursor_right, 0, 0},
        Move{"full_left_from_0", 100, 0, 0, cursor_left, 0, 41},
        Move{"second_page_left_from_42", 100, 42, 42, cursor_left, 42, 83},
        Move{"last_page_up_from_85", 100, 84, 85, cursor_up, 84, 97},
        Move{"last_page_up_from_86", 100, 84, 86, cursor_up, 84, 98},
        Move{"last_page_down_from_97", 100, 84, 97, cursor_down, 84, 85},
        // Page turns, and none at the ends.
        Move{"page_next", 100, 0, 5, page_next_move, 42, 42},
        Move{"page_next_to_the_last_page", 100, 42, 60, page_next_move, 84, 84},
        Move{"page_next_on_the_last_page", 100, 84, 90, page_next_move, 84, 90},
        Move{"page_next_on_a_full_last_page", 84, 42, 50, page_next_move, 42, 50},
        Move{"page_prev", 100, 84, 99, page_prev_move, 42, 42},
        Move{"page_prev_on_the_first_page", 100, 0, 7, page_prev_move, 0, 7},
        // Steps: within the page, across its edges, and at the list's ends.
        Move{"step_next", 100, 0, 5, step_next, 0, 6},
        Move{"step_next_off_a_middle_page", 100, 42, 83, step_next, 84, 84},
        Move{"step_next_on_the_last_entry", 43, 42, 42, step_next, 42, 42},
        Move{"step_prev", 100, 42, 50, step_prev, 42, 49},
        Move{"step_prev_off_the_second_page", 100, 42, 42, step_prev, 0, 41},
        Move{"step_prev_on_0", 100, 0, 0, step_prev, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ListPanel, PageMovesSayWhetherTheyTurnedThePage) {
  make_song_list(50);
  bool turned[4] = {};
  draw([&] {
    turned[0] = page_prev();
    turned[1] = page_next();
    turned[2] = page_next();
    turned[3] = page_prev();
  });
  EXPECT_FALSE(turned[0]);
  EXPECT_TRUE(turned[1]);
  EXPECT_FALSE(turned[2]);
  EXPECT_TRUE(turned[3]);
}

TEST_F(ListPanel, EveryMoveDoesNothingOnAnEmptyList) {
  draw([] { draw_page(0, 0); });
  const std::string empty = panel();
  void (*const moves[])() = {cursor_right, cursor_left, cursor_down, cursor_up, page_next_move,
                             page_prev_move, step_prev, step_next};
  for (auto move : moves) {
    draw(move);
    EXPECT_EQ(file_list.cursor, 0);
    EXPECT_EQ(file_list.page_start, 0);
    EXPECT_EQ(difference(panel(), empty), "");
  }
}

}  // namespace
}  // namespace filelist
