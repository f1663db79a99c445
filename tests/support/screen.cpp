/*
 * Runs drawing code as a program on the fixture's machine, then turns the dots left on its screen
 * into text that tests can compare.
 */
#include "support/screen.h"

#include "machine/pc98/graphics.h"

namespace test_support {

void ScreenTest::draw(const std::function<void()>& drawing) {
  machine.run_program(
      [&] {
        drawing();
        return 0;
      },
      "");
}

uint8_t ScreenTest::colour(int x, int y) { return machine.graphics().colour(x, y); }

std::string ScreenTest::dots(int y, int x_from, int x_to, int ink) {
  std::string out;
  for (int x = x_from; x < x_to; ++x) out += colour(x, y) == ink ? '#' : '.';
  return out;
}

std::string ScreenTest::picture(int x_from, int y_from, int x_to, int y_to) {
  std::string out;
  for (int y = y_from; y < y_to; ++y) {
    // One letter per dot, 'a' for colour 0, so a failed comparison shows readable rows.
    for (int x = x_from; x < x_to; ++x) out += char('a' + colour(x, y));
    out += '\n';
  }
  return out;
}

}  // namespace test_support
