// The list page: where each entry's text and the cursor box stand, how each kind of
// entry reads, the marks, the empty list, and texts kept inside the screen's right
// edge.
#include <gtest/gtest.h>

#include <string>

#include "display/text.h"
#include "filelist/list_page.h"
#include "list_fixture.h"

namespace filelist {
namespace {

using namespace display;

// Compares what the list page draws with pictures built by hand. The page tests fill the shared
// file_list, draw through the filelist calls and keep the panel's picture; then they blank the
// panel, write the expected texts with put_text at fixed places and look for the first dot that
// differs. The first picture has to be taken before the second drawing covers it. Cell positions
// and the box's colours are checked by number instead.
struct CellPlace {
  uint16_t index;
  // The box's top left corner in dots. The entry's text starts two dots further right and one row
  // lower: byte column 49 is dot 392, and row 76 stands against 75.
  int box_x, box_y;
};

TEST_F(ListPanel, CellsFillThreeColumnsLeftToRightThenDownAndStartAgainEachPage) {
  // A page has three columns of 80 dots and 14 rows of 20, so the place depends on the index
  // modulo 42. Index 49 leaves 7, which is column 1 and row 2: 390 + 80 = 470 and 75 + 40 = 115.
  // Index 1024 leaves 16, column 1 and row 5: 470 and 175.
  const CellPlace places[] = {{0, 390, 75},   {1, 470, 75},   {2, 550, 75},  {3, 390, 95},
                              {41, 550, 335}, {42, 390, 75},  {44, 550, 75}, {49, 470, 115},
                              {1024, 470, 175}};
  for (const CellPlace& p : places) {
    EXPECT_EQ(cell_x(p.index), p.box_x) << p.index;
    EXPECT_EQ(cell_y(p.index), p.box_y) << p.index;
  }
}

TEST_F(ListPanel, TheCursorBoxIsDrawnInGreenAndErasedToBlack) {
  draw([] { draw_cursor(49); });
  EXPECT_EQ(colour(470, 115), COLOUR_GREEN);
  // The far corner counts as part of the box, which makes it 77 dots wide and 18 high. The dot
  // just inside the first corner stays black, so the box does not fill the cell.
  EXPECT_EQ(colour(470 + 76, 115 + 17), COLOUR_GREEN);
  EXPECT_EQ(colour(471, 116), COLOUR_BLACK);
  draw([] { erase_cursor(49); });
  EXPECT_EQ(colour(470, 115), COLOUR_BLACK);
  EXPECT_EQ(colour(470 + 76, 115 + 17), COLOUR_BLACK);
}

TEST_F(ListPanel, AFullPageWritesEachEntryAtItsCell) {
  make_song_list(100);
  draw([] { draw_page(42, 84); });
  const std::string drawn = panel();
  draw([] {
    fill_panel(COLOUR_BLACK);
    for (int k = 0; k < 42; ++k) {
      // 42 + k runs from 42 to 83, two digits throughout, so the fixed "S0" matches the names of
      // make_song_list. The leading space keeps the place of the mark, and the extension is not
      // shown.
      const std::string text = " S0" + std::to_string(42 + k);
      // Ten byte columns are 80 dots. The last entry, k = 41, lands at byte column 69 and row 336.
      put_text(COLOUR_LIGHT, 49 + 10 * (k % 3), 76 + 20 * (k / 3), text.c_str());
    }
  });
  EXPECT_EQ(difference(drawn, panel()), "");
}

TEST_F(ListPanel, TheLastPageOfFortyThreeShowsOneEntryAtTheFirstCell) {
  make_song_list(43);
  draw([] { draw_page(42, 43); });
  const std::string drawn = panel();
  draw([] {
    fill_panel(COLOUR_BLACK);
    put_text(COLOUR_LIGHT, 49, 76, " S042");
  });
  EXPECT_EQ(difference(drawn, panel()), "");
}

TEST_F(ListPanel, AnEmptyListShowsNoFileInYellowWhateverTheEntriesHold) {
  make_song_list(5);
  // The five songs stay in the entries, so only the count can tell draw_page that the list is
  // empty.
  file_list.count = 0;
  draw([] { draw_page(0, 0); });
  const std::string drawn = panel();
  draw([] {
    fill_panel(COLOUR_BLACK);
    put_text(COLOUR_YELLOW, 49, 76, ">No file<");
  });
  EXPECT_EQ(difference(drawn, panel()), "");
}

TEST_F(ListPanel, DrawingAPageClearsTheOldPageAndItsCursorBox) {
  make_song_list(100);
  draw([] {
    draw_page(0, 42);
    // The box stands on the cell that entry 91 takes on the last page, since 91 - 84 = 7.
    draw_cursor(7);
    draw_page(84, 100);
  });
  const std::string drawn = panel();
  draw([] { draw_page(84, 100); });
  EXPECT_EQ(difference(drawn, panel()), "");
}

struct EntryLook {
  const char* label;
  uint16_t flags;
  const char* name;
  // What the screen shows, including the byte in front of the name that holds the mark, the
  // directory sign or a space.
  const char* text;
  int colour;
};

void PrintTo(const EntryLook& look, std::ostream* os) { *os << look.label; }

class EntryText : public ListPanel, public testing::WithParamInterface<EntryLook> {};

// Each entry at cell 4 (second column, second row: byte column 59, row 96).
TEST_P(EntryText, ReadsAsItsKindShowsIt) {
  const EntryLook& look = GetParam();
  set_entry(4, look.flags, look.name);
  file_list.count = 5;
  // The page starts at 4, yet the entry is expected at cell 4 and not at the first cell: the place
  // follows from the index alone.
  draw([] { draw_page(4, 5); });
  const std::string drawn = panel();
  draw([&] {
    fill_panel(COLOUR_BLACK);
    put_text(look.colour, 59, 96, look.text);
  });
  EXPECT_EQ(difference(drawn, panel()), "");
}

// Songs and KDD files lose their extension, while a directory keeps its whole name behind ">", dot
// included. The parent's name is shown as it is, with no byte in front.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EntryText,
    testing::Values(EntryLook{"song", KIND_MDX, "SONG.MDX", " SONG", COLOUR_LIGHT},
                    EntryLook{"marked_song", KIND_MDX | MARKED, "SONG.MDX", "*SONG", COLOUR_LIGHT},
                    EntryLook{"kdd", KIND_KDD, "BALLAD.KDD", " BALLAD", COLOUR_BLUE},
                    EntryLook{"marked_kdd", KIND_KDD | MARKED, "B.KDD", "*B", COLOUR_BLUE},
                    EntryLook{"directory", KIND_DIR, "SONGS", ">SONGS", COLOUR_YELLOW},
                    EntryLook{"directory_with_dot", KIND_DIR, "OLD.MDX", ">OLD.MDX", COLOUR_YELLOW},
                    EntryLook{"parent", KIND_PARENT, "<UP DIR>", "<UP DIR>", COLOUR_YELLOW},
                    EntryLook{"kanji_song", KIND_MDX, "\x8A\xBF\x8E\x9A.MDX", " \x8A\xBF\x8E\x9A", COLOUR_LIGHT}),
    [](const auto& info) { return std::string(info.param.label); });

struct MarkCase {
  const char* label;
  uint16_t kind;
  int mark_colour;
};

void PrintTo(const MarkCase& m, std::ostream* os) { *os << m.label; }

class Marks : public ListPanel, public testing::WithParamInterface<MarkCase> {};

TEST_P(Marks, ShowMarkWritesTheStarInTheEntrysColourAndClearMarkWipesOnlyIt) {
  const MarkCase& m = GetParam();
  // The star alone, drawn first as the pattern to compare with. Index 7 is column 1 and row 2, so
  // its text starts at byte column 59 and row 116.
  draw([&] {
    fill_panel(COLOUR_BLACK);
    put_text(m.mark_colour, 59, 116, "*");
  });
  const std::string star = cell(59, 116, 1);

  set_entry(7, m.kind, m.kind == KIND_KDD ? "TUNE.KDD" : "TUNE.MDX");
  file_list.count = 8;
  draw([] { draw_page(0, 8); });
  const std::string unmarked = panel();
  const std::string name = cell(60, 116, 4);
  // The entry's flags never get MARKED here, so show_mark has to work from the index and the kind
  // alone. The name begins one byte column after the star and must keep its dots.
  draw([] { show_mark(7); });
  EXPECT_EQ(cell(59, 116, 1), star);
  EXPECT_EQ(cell(60, 116, 4), name);
  draw([] { clear_mark(7); });
  EXPECT_EQ(difference(panel(), unmarked), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Marks,
                         testing::Values(MarkCase{"mdx", KIND_MDX, COLOUR_LIGHT},
                                         MarkCase{"kdd", KIND_KDD, COLOUR_BLUE}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ListPanel, UnmarkingAMarkedSongLeavesItsNameAsAnUnmarkedSongReads) {
  set_entry(0, KIND_MDX | MARKED, "SONG.MDX");
  file_list.count = 1;
  draw([] {
    draw_page(0, 1);
    clear_mark(0);
  });
  const std::string unmarked_after = panel();
  // Takes the mark out of the flags before the page is drawn again, so the second picture is that
  // of a song without one.
  file_list.entries[0].flags = KIND_MDX;
  draw([] { draw_page(0, 1); });
  EXPECT_EQ(difference(unmarked_after, panel()), "");
}

// put_text runs on past byte column 79 into the left of the next dot row, over the
// part blocks: the list keeps its texts inside.
struct EdgeCase {
  const char* label;
  const char* name;
  uint16_t index;
  // Byte column where the text starts. From 69 there is room for 11 bytes, 69 to 79, before the
  // edge at dot 640.
  int column;
  const char* text;
};

void PrintTo(const EdgeCase& e, std::ostream* os) { *os << e.label; }

class ScreenEdge : public ListPanel, public testing::WithParamInterface<EdgeCase> {};

TEST_P(ScreenEdge, ADirectoryNameEndsAtByteColumn79) {
  const EdgeCase& e = GetParam();
  set_entry(e.index, KIND_DIR, e.name);
  file_list.count = 3;
  // A text running past the edge would come out here, at the left and one dot row lower, so these
  // dots must be the same after the page is drawn.
  const std::string left_before = picture(0, 70, 16, 100);
  draw([] { draw_page(0, 3); });
  const std::string drawn = cell(e.column, 76);
  EXPECT_EQ(picture(0, 70, 16, 100), left_before);
  draw([&] {
    fill_panel(COLOUR_BLACK);
    put_text(COLOUR_YELLOW, e.column, 76, e.text);
  });
  EXPECT_EQ(drawn, cell(e.column, 76));
}

// ">LONGNAME.EXT" has 13 bytes and loses two in the third column. ">ABCDEFGH." ends at byte column
// 78, and the kanji would need 79 and 80: it is left out whole rather than halved, and the X
// behind it does not move up into the free column.
INSTANTIATE_TEST_SUITE_P(
    Names, ScreenEdge,
    testing::Values(EdgeCase{"third_column_cut", "LONGNAME.EXT", 2, 69, ">LONGNAME.E"},
                    EdgeCase{"first_column_whole", "LONGNAME.EXT", 0, 49, ">LONGNAME.EXT"},
                    EdgeCase{"third_column_fits", "LONGNAME.E", 2, 69, ">LONGNAME.E"},
                    EdgeCase{"kanji_across_the_edge_left_out", "ABCDEFGH.\x8A\xBF" "X", 2, 69, ">ABCDEFGH."}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace filelist
