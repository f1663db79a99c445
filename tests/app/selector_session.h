#pragma once
// The whole selector on a machine with two drives, driven by a key script on the
// machine's clock, with looks at the selector's list and the screen at given moments
// of virtual time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/entry.h"
#include "display/graphics.h"
#include "filelist/file_list.h"
#include "filelist/list_page.h"
#include "host/key_player.h"
#include "host/key_script.h"
#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/keyboard.h"
#include "machine/pc98/graphics.h"
#include "support/run_on.h"
#include "support/temp_folder.h"

namespace app {

// A rectangle of dots: columns left to right - 1, rows top to bottom - 1.
struct Area {
  int left, top, right, bottom;
};
// The list panel, which draw_page clears and fills.
constexpr Area LIST_PANEL{384, 69, 632, 368};
// The tempo value of the information line: four characters from byte column 52.
constexpr Area TEMPO_FIELD{8 * 52, 43, 8 * 56, 59};
// The inside of the message line.
constexpr Area MESSAGE_LINE{8, 20, 632, 36};

// The colour numbers of the area's dots, row by row.
inline std::string picture(machine::Machine& m, Area area) {
  std::string out;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) out += char('a' + m.graphics().colour(x, y));
    out += '\n';
  }
  return out;
}

// The area after `drawing` on a fresh machine: the screen in colour 1 and the GRCG in
// read-modify-write mode, as the main screen leaves them.
inline std::string drawn_alone(const std::function<void()>& drawing, Area area) {
  machine::Machine m{machine::MachineConfig{}};
  test_support::run_on(m, [&] {
    display::graphics_setup();
    display::clear_graphics(display::COLOUR_BACKGROUND);
    display::grcg_mode(display::GRCG_READ_MODIFY_WRITE);
    drawing();
  });
  return picture(m, area);
}

// What the selector's list was at a moment, and the panel as it stood on the screen.
struct ListLook {
  filelist::FileList list;
  std::string panel;
  std::string message_line;
  int16_t tempo_word = 0;
  nlohmann::json dos;                // the dump's "dos": current drive and directories
  nlohmann::json text_rows;          // the DOS text screen
  bool running = false;
  std::string names(uint16_t from, uint16_t to) const {
    std::string out;
    for (uint16_t i = from; i < to && i < list.count; ++i) out += std::string(list.entries[i].name) + " ";
    return out;
  }
};

// The panel as show_new_list draws `list`: the page from page_start and the cursor box
// on the cursor's entry (none for an empty list).
inline std::string expected_panel(const filelist::FileList& list) {
  const filelist::FileList kept = filelist::file_list;
  filelist::file_list = list;
  std::string panel = drawn_alone(
      [] {
        filelist::draw_page(filelist::file_list.page_start, filelist::visible_end());
        if (filelist::file_list.count != 0) filelist::draw_cursor(filelist::file_list.cursor);
      },
      LIST_PANEL);
  filelist::file_list = kept;
  return panel;
}

class SelectorSession {
 public:
  hervo::test::TempFolder a, b;
  machine::MachineConfig config;
  std::optional<machine::Machine> m;
  host::ScriptTiming timing;
  machine::RunResult result;

  SelectorSession() {
    config.drives['A'] = a.str();
    config.drives['B'] = b.str();
  }

  machine::Machine& boot() {
    if (!m) m.emplace(config);
    return *m;
  }

  // Steps on the machine's clock, one after the other from `next_ns`: key presses a
  // gap apart, waits, and looks at the selector once the keys before have been served.
  machine::Nanoseconds next_ns = 500 * machine::NS_PER_MS;
  machine::Nanoseconds gap_ns = 100 * machine::NS_PER_MS;

  // Key names as the key script spells them, separated by spaces.
  SelectorSession& press(const std::string& names) {
    size_t from = 0;
    while (from < names.size()) {
      size_t to = names.find(' ', from);
      if (to == std::string::npos) to = names.size();
      if (to > from) press_scan(*machine::pc98::scan_code(names.substr(from, to - from)));
      from = to + 1;
    }
    return *this;
  }
  SelectorSession& press_scan(uint8_t scan) {
    at_next([this, scan] {
      m->keyboard().key_down(scan);
      m->keyboard().key_up(scan);
    });
    return *this;
  }
  SelectorSession& wait_ms(uint32_t ms) {
    next_ns += ms * machine::NS_PER_MS;
    return *this;
  }
  SelectorSession& look(ListLook& into) {
    wait_ms(200);
    at_next([this, &into] { into = take_look(); });
    return *this;
  }
  void at(uint32_t ms, std::function<void()> action) {
    boot().clock().schedule_at(ms * machine::NS_PER_MS, std::move(action));
  }
  SelectorSession& at_next(std::function<void()> action) {
    boot().clock().schedule_at(next_ns, std::move(action));
    next_ns += gap_ns;
    return *this;
  }

  // Runs the selector with the command tail; the run is stopped a while after the last
  // step unless the selector ends first. Returns the machine's state at the end.
  nlohmann::json run(const std::string& tail = "") {
    boot().clock().schedule_at(next_ns + 2 * machine::NS_PER_S, [this] { m->request_stop(); });
    result = m->run_program(selector_program, tail);
    return m->state_json();
  }
  // The same with a key script of the headless runner, played from the start.
  nlohmann::json run_script(const std::string& keys, const std::string& tail = "") {
    host::KeyScriptPlayer player(boot(), host::parse_key_script(keys), timing);
    result = m->run_program(selector_program, tail);
    return m->state_json();
  }

  // The tempo word and the tempo field every 5 ms of virtual time from `from_ms` to
  // `to_ms` while the main loop runs, each change once: the word, and the field as it stood just before the next
  // change (the loop shows a new word on its next pass).
  struct TempoStep {
    int16_t word = 0;
    std::string field;
  };
  void trace_tempo(uint32_t from_ms, uint32_t to_ms, std::vector<TempoStep>& steps) {
    for (uint32_t ms = from_ms; ms < to_ms; ms += 5) {
      boot().clock().schedule_at(ms * machine::NS_PER_MS, [this, &steps] {
        // Only while the main loop runs: from the vertical-sync hook's installation to
        // its removal, the first step of the way out.
        if (m->cpu().vector(0x0A) == m->initial_vectors()[0x0A]) return;
        int16_t word = tempo_word();
        if (steps.empty() || steps.back().word != word) steps.push_back({word, {}});
        steps.back().field = picture(*m, TEMPO_FIELD);
      });
    }
  }

  ListLook take_look() {
    ListLook look;
    look.list = filelist::file_list;
    look.panel = picture(*m, LIST_PANEL);
    look.message_line = picture(*m, MESSAGE_LINE);
    look.tempo_word = tempo_word();
    nlohmann::json state = m->state_json();
    look.dos = state["dos"];
    look.text_rows = state["text"]["rows"];
    look.running = m->program_running();
    return look;
  }

  uint8_t* tempo_at() {
    return m->memory().ram(
        runtime::FarPtr{m->mxdrv()->segment(), machine::mxdrv::WORK_OFFSET + machine::mxdrv::WORK_TEMPO}.linear());
  }
  int16_t tempo_word() { return int16_t(tempo_at()[0] | tempo_at()[1] << 8); }
  void set_tempo_word(int16_t value) {
    tempo_at()[0] = uint8_t(value);
    tempo_at()[1] = uint8_t(uint16_t(value) >> 8);
  }
};

}  // namespace app
