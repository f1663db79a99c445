// The bevelled boxes of the main screen, the panel frame with its item wells and the
// cursor box.
#include <gtest/gtest.h>

#include <string>

#include "display/frames.h"
#include "display/graphics.h"
#include "support/screen.h"

namespace display {
namespace {

using test_support::ScreenTest;

// The panel is filled before the frame is drawn, so the tests also see whether the frame leaves
// the panel's inside black.
class MainFrame : public ScreenTest {
 protected:
  void SetUp() override {
    draw([] {
      graphics_setup();
      clear_graphics(COLOUR_BACKGROUND);
      fill_panel(COLOUR_BLACK);
      draw_main_frame();
    });
  }
};

TEST_F(MainFrame, TheLaterLineOwnsEachCornerDot) {
  struct Dot {
    int x, y, colour;
  };
  // Two lines of different colours meet in a corner, so its dot tells which was drawn last. At the
  // bottom left the message line keeps the 2 of its left edge, but the small blocks' container has
  // the 3 of its bottom edge.
  const Dot corners[] = {
      {2, 16, 2},    {637, 16, 3},  {2, 39, 2},    {637, 39, 3},    // message line
      {5, 19, 3},    {634, 19, 2},  {5, 36, 3},    {634, 36, 2},    // its well
      {383, 68, 3},  {632, 68, 2},  {383, 368, 3}, {632, 368, 2},   // the panel
      {2, 42, 2},    {637, 42, 3},  {2, 60, 2},    {637, 60, 3},    // information line
      {2, 316, 2},   {358, 316, 3}, {2, 367, 3},   {358, 367, 3},   // small blocks' container
  };
  for (const Dot& d : corners) EXPECT_EQ(colour(d.x, d.y), d.colour) << d.x << "," << d.y;
}

TEST_F(MainFrame, EachPartBlockIsRaisedWithItsKeyboardInAnInset) {
  for (int k = 0; k < 8; ++k) {
    // Blocks are 29 rows high and 31 apart: the last one, k = 7, covers rows 285 to 313 and ends
    // just above the small blocks' container at 316.
    const int y0 = 68 + 31 * k;
    EXPECT_EQ(colour(2, y0), COLOUR_LIGHT) << k;
    EXPECT_EQ(colour(373, y0 + 28), COLOUR_SHADOW) << k;
    EXPECT_EQ(colour(373, y0), COLOUR_SHADOW) << k;
    EXPECT_EQ(colour(2, y0 + 28), COLOUR_SHADOW) << k;
    // On the top row the light runs up to x 372 and leaves only x 373 to the shadow; one row down
    // x 372 is shadow too.
    EXPECT_EQ(colour(372, y0), COLOUR_LIGHT) << k;
    EXPECT_EQ(colour(372, y0 + 1), COLOUR_SHADOW) << k;
    EXPECT_EQ(colour(7, y0 + 11), COLOUR_SHADOW) << k;
    EXPECT_EQ(colour(368, y0 + 11), COLOUR_LIGHT) << k;
    EXPECT_EQ(colour(368, y0 + 27), COLOUR_SHADOW) << k;
    // The strip: white keys on its lower rows, gaps black, from x 8 to 367.
    EXPECT_EQ(dots(y0 + 24, 6, 22, COLOUR_WHITE), "..#####.#####.##") << k;
    // The row above shows a pitch of six dots, five white and one black. x 367 is 359 dots after
    // the strip's start at 8, and 359 mod 6 is 5, so the strip ends on a gap.
    EXPECT_EQ(colour(367, y0 + 24), COLOUR_BLACK) << k;
    // The bar and lamp wells, sunken, with their insides left alone.
    EXPECT_EQ(colour(143, y0 + 3), COLOUR_SHADOW) << k;
    EXPECT_EQ(colour(272, y0 + 3), COLOUR_LIGHT) << k;
    EXPECT_EQ(colour(143, y0 + 8), COLOUR_LIGHT) << k;
    // The right bound is exclusive: x 143 to 272 are 130 dots, an edge on either side of 128
    // inside.
    EXPECT_EQ(dots(y0 + 5, 143, 273, COLOUR_BACKGROUND), "." + std::string(128, '#') + ".") << k;
    EXPECT_EQ(dots(y0 + 6, 287, 322, COLOUR_BACKGROUND), "." + std::string(33, '#') + ".") << k;
    EXPECT_EQ(colour(321, y0 + 5), COLOUR_LIGHT) << k;
  }
}

TEST_F(MainFrame, SmallBlocksSitInTwoRowsOfFour) {
  for (int j = 0; j < 8; ++j) {
    // Block 6, for example, is third in the second row: xb = 5 + 88 * 2 = 181 and yb = 319 + 24 =
    // 343.
    const int xb = 5 + 88 * (j % 4), yb = 319 + 24 * (j / 4);
    EXPECT_EQ(colour(xb, yb), COLOUR_LIGHT) << j;
    // No line covers this corner, unlike the part blocks' top right corner, which is shadow.
    EXPECT_EQ(colour(xb + 86, yb), COLOUR_BACKGROUND) << j;
    EXPECT_EQ(colour(xb, yb + 21), COLOUR_SHADOW) << j;
    EXPECT_EQ(colour(xb + 86, yb + 21), COLOUR_SHADOW) << j;
    EXPECT_EQ(dots(yb + 12, xb + 18, xb + 84, COLOUR_BACKGROUND), "." + std::string(64, '#') + ".") << j;
    EXPECT_EQ(colour(xb + 83, yb + 11), COLOUR_LIGHT) << j;
    EXPECT_EQ(dots(yb + 17, xb + 18, xb + 52, COLOUR_BACKGROUND), "." + std::string(32, '#') + ".") << j;
  }
}

// Samples the gaps between the boxes: the first and last screen rows, column 376 between part
// blocks and panel, column 638 beyond the right edges, and row 314 under the last part block.
TEST_F(MainFrame, EverythingElseKeepsTheBackground) {
  for (int x = 0; x < 640; x += 7) {
    EXPECT_EQ(colour(x, 0), COLOUR_BACKGROUND) << x;
    EXPECT_EQ(colour(x, 399), COLOUR_BACKGROUND) << x;
  }
  for (int y = 61; y < 368; ++y) {
    EXPECT_EQ(colour(376, y), COLOUR_BACKGROUND) << y;
    EXPECT_EQ(colour(638, y), COLOUR_BACKGROUND) << y;
  }
  EXPECT_EQ(colour(300, 314), COLOUR_BACKGROUND);
  EXPECT_EQ(colour(500, 200), COLOUR_BLACK);
}

class PanelFrame : public ScreenTest {
 protected:
  // Clears the whole screen first, so pictures from successive calls can be compared without
  // traces of the earlier one. The panel is grey here, not black, to let untouched dots count as
  // background.
  std::string frame_with(uint16_t mask, int x_left) {
    draw([&] {
      graphics_setup();
      clear_graphics(COLOUR_BACKGROUND);
      fill_panel(COLOUR_BACKGROUND);
      draw_panel_frame(mask, x_left);
    });
    return picture(384, 69, 632, 368);
  }
};

TEST_F(PanelFrame, DrawsTheRaisedFrameAndTheWellsOfTheMask) {
  // 0x1BF is 1 1011 1111 in binary: bit 6 is clear, so the well at row 127 + 24 * 6 = 271 must be
  // missing while the other eight are drawn.
  frame_with(0x1BF, 571);
  EXPECT_EQ(colour(392, 80), COLOUR_LIGHT);
  EXPECT_EQ(colour(624, 80), COLOUR_BACKGROUND);
  EXPECT_EQ(colour(392, 352), COLOUR_SHADOW);
  EXPECT_EQ(colour(624, 352), COLOUR_SHADOW);
  for (int k = 0; k < 9; ++k) {
    const int yk = 127 + 24 * k;
    const bool wanted = (0x1BF >> k) & 1;
    EXPECT_EQ(colour(580, yk), wanted ? COLOUR_SHADOW : COLOUR_BACKGROUND) << k;
    EXPECT_EQ(colour(580, yk + 17), wanted ? COLOUR_LIGHT : COLOUR_BACKGROUND) << k;
    EXPECT_EQ(colour(571, yk + 8), wanted ? COLOUR_SHADOW : COLOUR_BACKGROUND) << k;
    EXPECT_EQ(colour(605, yk), wanted ? COLOUR_LIGHT : COLOUR_BACKGROUND) << k;
    // The left edge owns both of its corners, while the top right one belongs to the right edge.
    EXPECT_EQ(colour(571, yk), wanted ? COLOUR_SHADOW : COLOUR_BACKGROUND) << k;
    EXPECT_EQ(colour(571, yk + 17), wanted ? COLOUR_SHADOW : COLOUR_BACKGROUND) << k;
    if (wanted) {
      EXPECT_EQ(dots(yk + 8, 571, 606, COLOUR_BACKGROUND), "." + std::string(33, '#') + ".") << k;
    }
  }
}

TEST_F(PanelFrame, MaskZeroDrawsOnlyTheFrameAndBitsNineToFifteenAreIgnored) {
  const std::string frame_only = frame_with(0, 537);
  for (int y = 81; y < 352; ++y)
    EXPECT_EQ(dots(y, 393, 624, COLOUR_BACKGROUND), std::string(231, '#')) << y;
  // Comparing whole pictures catches a stray well wherever it lands. The next line repeats the
  // check with wells 0 to 2 present.
  EXPECT_EQ(frame_with(0xFE00, 537), frame_only);
  EXPECT_EQ(frame_with(0xFE07, 545), frame_with(0x0007, 545));
}

class CursorBox : public ScreenTest {};

TEST_F(CursorBox, IsA77By18OutlineAndColourZeroErasesIt) {
  std::string drawn_top;
  int drawn_left = 0;
  draw([&] {
    graphics_setup();
    clear_graphics(COLOUR_BACKGROUND);
    fill_panel(COLOUR_BLACK);
    draw_cursor_box(390, 75, COLOUR_GREEN);
    // Has to be read here, between drawing and erasing, as the box is gone once draw returns.
    drawn_top = dots(75, 388, 470, COLOUR_GREEN);
    // Counts the green dots of the left edge over 23 rows, more than the box is high, so a box
    // that is too tall fails too.
    for (int y = 73; y < 96; ++y) drawn_left += colour(390, y) == COLOUR_GREEN;
    draw_cursor_box(390, 75, COLOUR_BLACK);
    // On a grey ground the erase leaves black, not what was under the box.
    draw_cursor_box(100, 200, COLOUR_GREEN);
    draw_cursor_box(100, 200, COLOUR_BLACK);
  });
  EXPECT_EQ(drawn_top, ".." + std::string(77, '#') + "...");
  EXPECT_EQ(drawn_left, 18);
  for (int y = 69; y < 100; ++y) EXPECT_EQ(dots(y, 384, 480, COLOUR_BLACK), std::string(96, '#')) << y;
  EXPECT_EQ(dots(200, 98, 180, COLOUR_BLACK), ".." + std::string(77, '#') + "...");
  EXPECT_EQ(dots(217, 98, 180, COLOUR_BLACK), ".." + std::string(77, '#') + "...");
  // A middle row has only the two side dots, x 100 and 176, with the 75 between them untouched:
  // the box is an outline and is not filled.
  EXPECT_EQ(dots(208, 98, 180, COLOUR_BLACK), "..#" + std::string(75, '.') + "#...");
}

}  // namespace
}  // namespace display
