#pragma once
// The panel screens run on the machine with the main screen behind them: keys pressed
// one after another while run_screens runs, ZINDO's calls seen on their way to the
// driver, and the pictures the screens should leave, drawn from their layout tables.

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "display/frames.h"
#include "display/graphics.h"
#include "display/text.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/keyboard.h"
#include "machine/zindo/zindo.h"
#include "runtime/cpu.h"
#include "screens/panel_fixture.h"
#include "screens/panel_screens.h"
#include "screens/settings.h"

namespace screens {

// Scan codes, as the keyboard sends them.
constexpr uint8_t ESC = 0x00, BS = 0x0E, RETURN = 0x1C, SPACE = 0x34, UP = 0x3A, LEFT = 0x3B, RIGHT = 0x3C,
                  DOWN = 0x3D, HOME = 0x3E, F6 = 0x67, F7 = 0x68, F8 = 0x69, KEY_A = 0x1D;

// The right-hand panel, where the screens draw: x 384-631, rows 69-367.
constexpr int PANEL_X_FROM = 384, PANEL_X_TO = 632, PANEL_Y_FROM = 69, PANEL_Y_TO = 368;

struct ZindoCall {
  uint16_t ax = 0, dx = 0;
  friend bool operator==(const ZindoCall&, const ZindoCall&) = default;
};

inline void PrintTo(const ZindoCall& call, std::ostream* out) {
  char text[32];
  std::snprintf(text, sizeof text, "{AX=%04X DX=%04X}", call.ax, call.dx);
  *out << text;
}

// A text of a panel's layout table, as it should stand; with bar_bytes, last drawn on
// a bar of colour 1 (which matters only where the bar reaches past the wells).
struct PanelText {
  int colour, column, row;
  std::string text;
  int bar_bytes = 0;
};

struct PanelLayout {
  uint16_t wells;
  int x_left;
  std::vector<PanelText> texts;
};

// The panel as the layout says, drawn on its own on a fresh machine.
inline std::string panel_reference(const PanelLayout& layout) {
  return reference_picture(
      [&] {
        display::draw_panel_frame(layout.wells, layout.x_left);
        for (const PanelText& t : layout.texts)
          display::put_text(t.colour, t.column, t.row, t.text.c_str(),
                            t.bar_bytes ? display::COLOUR_BACKGROUND : display::NO_BACKGROUND, t.bar_bytes);
      },
      PANEL_X_FROM, PANEL_Y_FROM, PANEL_X_TO, PANEL_Y_TO);
}

// "" when the two pictures agree, otherwise the first row where they differ.
inline std::string first_difference(const std::string& actual, const std::string& expected) {
  size_t a = 0, e = 0;
  for (int row = PANEL_Y_FROM; a < actual.size() || e < expected.size(); ++row) {
    const size_t a_end = actual.find('\n', a), e_end = expected.find('\n', e);
    const std::string a_row = actual.substr(a, a_end - a), e_row = expected.substr(e, e_end - e);
    if (a_row != e_row) return "row " + std::to_string(row) + "\n  is " + a_row + "\n  not " + e_row;
    if (a_end == std::string::npos || e_end == std::string::npos) break;
    a = a_end + 1;
    e = e_end + 1;
  }
  return "";
}

// The layouts of the three screens: their texts, the item under the cursor in colour
// 11 and the others in colour 10.
// With ssg_barred, the SSG volume's value was drawn again on its bar, which covers
// the top edge of the well below it (the text stands on row 318, the well's top on 319).
inline PanelLayout controller_layout(const std::vector<std::string>& values, int cursor, bool ssg_barred = false) {
  static const char* const LABELS[] = {"OPNA/PCM volume", "Volume control", "Multi channel", "Effect F/B",
                                       "Effect delay",    "16bit PCM mode", "Fader speed",   "SSG volume"};
  static const int ROWS[] = {128, 152, 176, 200, 224, 248, 296, 318};
  PanelLayout layout{0x1BF, 571, {{13, 52, 92, "ZINDO / MXDRV Controler"}}};
  for (int k = 0; k < 8; ++k) {
    const int colour = k == cursor ? 11 : 10;
    layout.texts.push_back({colour, 51, ROWS[k], LABELS[k]});
    layout.texts.push_back({colour, 72, ROWS[k], values[size_t(k)], k == 7 && ssg_barred ? 3 : 0});
  }
  return layout;
}

// What the controller shows on a fresh machine.
inline const std::vector<std::string> CONTROLLER_AT_START = {"015", "ON", "ON", "000", "000", "ON", "000", "127"};

inline PanelLayout devices_layout(const std::vector<std::string>& names, int cursor, const std::string& message = "",
                                  int message_colour = 14) {
  PanelLayout layout{0x0FF, 537, {{13, 53, 92, "MXDRV Device Selector"}}};
  for (int k = 0; k < 8; ++k) {
    const int colour = k == cursor ? 11 : 10;
    layout.texts.push_back({colour, 51, 128 + 24 * k, std::string(1, char('A' + k)) + " Part"});
    layout.texts.push_back({colour, 68, 128 + 24 * k, names[size_t(k)]});
  }
  if (!message.empty()) layout.texts.push_back({message_colour, 53, 320, message});
  return layout;
}

inline const std::vector<std::string> DEVICES_AT_START = {"OPM 1", "OPM 2", "OPM 3", "OPM 4",
                                                          "OPM 5", "OPM 6", "OPM 7", "OPM 8"};

inline PanelLayout setup_layout(const std::vector<std::string>& values, int cursor) {
  static const char* const LABELS[] = {"Auto play mode", "Loop", "File sort"};
  PanelLayout layout{0x007, 545, {{13, 51, 92, "HERVO system construction"}}};
  for (int k = 0; k < 3; ++k) {
    const int colour = k == cursor ? 11 : 10;
    layout.texts.push_back({colour, 51, 128 + 24 * k, LABELS[k]});
    layout.texts.push_back({colour, 69, 128 + 24 * k, values[size_t(k)]});
  }
  return layout;
}

inline const std::vector<std::string> SETUP_AT_START = {"Select", "001", "ON"};

// The screens' state as a new run of the selector has it; the selector runs in the test
// program's process, so what one test leaves the next would find.
inline void fresh_panel_state() {
  controller_cursor = 0;
  devices_cursor = 0;
  setup_cursor = 0;
  settings = Settings{};
  pcm16_count = 0;
  pcm16_limited = false;
}

class PanelScreenTest : public PanelTest {
 protected:
  using PanelTest::PanelTest;
  static constexpr machine::Nanoseconds KEY_GAP_NS = 20 * machine::NS_PER_MS;

  void SetUp() override {
    fresh_panel_state();
    start();
  }

  // Presses `keys` one after another while run_screens runs from `first`; the screens
  // must have been left by the keys alone. Each of `between` runs halfway between key
  // n and key n + 1 (n counted from 1), when the screens have done with key n.
  void play(NextScreen first, const std::vector<uint8_t>& keys,
            const std::map<size_t, std::function<void()>>& between = {}) {
    machine::Nanoseconds at_ns = machine.clock().now_ns();
    for (size_t n = 1; n <= keys.size(); ++n) {
      at_ns += KEY_GAP_NS;
      const uint8_t scan = keys[n - 1];
      machine.clock().schedule_at(at_ns, [this, scan] {
        machine.keyboard().key_down(scan);
        machine.keyboard().key_up(scan);
      });
      if (auto check = between.find(n); check != between.end())
        machine.clock().schedule_at(at_ns + KEY_GAP_NS / 2, check->second);
    }
    const machine::Clock::EventId guard =
        machine.clock().schedule_at(at_ns + 10 * machine::NS_PER_S, [this] { machine.request_stop(); });
    machine::RunResult result = machine.run_program(
        [&] {
          bind_drivers();
          const runtime::FarPtr zindo = machine.cpu().vector(machine::zindo::ZINDO_VECTOR);
          const runtime::FarPtr spy = runtime::install_handler([&](runtime::Regs& regs) { zindo_call(zindo, regs); });
          machine.cpu().set_vector(machine::zindo::ZINDO_VECTOR, spy);
          if (around_screens) around_screens();
          run_screens(first);
          if (around_screens) around_screens();
          machine.cpu().set_vector(machine::zindo::ZINDO_VECTOR, zindo);
          return 0;
        },
        "");
    machine.clock().cancel(guard);
    ASSERT_TRUE(result.ended) << "the screens were still open after the last key";
  }

  std::string panel() { return picture(PANEL_X_FROM, PANEL_Y_FROM, PANEL_X_TO, PANEL_Y_TO); }
  // The dots of colour c across the panel on rows y_from to y_to - 1.
  int count_in_panel(int y_from, int y_to, int c) {
    int n = 0;
    for (int y = y_from; y < y_to; ++y)
      for (int x = PANEL_X_FROM; x < PANEL_X_TO; ++x) n += colour(x, y) == c;
    return n;
  }

  // The calls that set something in ZINDO (volume 21h, switches 25h), in order.
  std::vector<ZindoCall> zindo_sets() const {
    std::vector<ZindoCall> sets;
    for (const ZindoCall& call : zindo_calls)
      if (call.ax == 0x0021 || call.ax == 0x0025) sets.push_back(call);
    return sets;
  }
  int zindo_calls_of(uint16_t ax) const {
    int n = 0;
    for (const ZindoCall& call : zindo_calls) n += call.ax == ax;
    return n;
  }

  // Sets the eight dots of byte column `column` on `rows` rows from `row` behind the
  // program's back, so a test can see whether a field is drawn again.
  void scribble(int column, int row, int rows = 4) {
    for (int r = row; r < row + rows; ++r)
      machine.memory().write8(uint32_t(0xA8000 + r * 80 + column), 0xFF);
  }

  uint8_t* mxdrv_work() {
    return machine.memory().ram(runtime::FarPtr{machine.mxdrv()->segment(), machine::mxdrv::WORK_OFFSET}.linear());
  }

  // Runs in the program right before run_screens and right after it.
  std::function<void()> around_screens;
  // Every call of INT F4h while the screens run, in order.
  std::vector<ZindoCall> zindo_calls;
  // What ZINDO is made to report, by AX (20h, 24h, 26h): DX, taken by the call after
  // each, the last one staying.
  std::map<uint16_t, std::vector<uint16_t>> zindo_reports;
  // Where the host stack stood at each of ZINDO's calls 20h: one for each visit of the
  // controller.
  std::vector<uintptr_t> stack_at_volume_reads;

 private:
  void zindo_call(runtime::FarPtr zindo, runtime::Regs& regs) {
    const uint16_t ax = regs.ax;
    zindo_calls.push_back({ax, regs.dx});
    if (ax == 0x0020) {
      const char mark = 0;
      stack_at_volume_reads.push_back(reinterpret_cast<uintptr_t>(&mark));
    }
    auto report = zindo_reports.find(ax);
    if (report == zindo_reports.end() || report->second.empty()) {
      runtime::far_call(zindo, regs);
      return;
    }
    regs.dx = report->second.front();
    regs.set_al(0);
    if (report->second.size() > 1) report->second.erase(report->second.begin());
  }
};

}  // namespace screens
