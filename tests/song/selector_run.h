#pragma once
// The selector on a fixture folder: drive A: is the folder, the selector runs as hervo
// runs it, driven by a key script, and the machine stays for the checks. Pictures of
// the message line and the information line's fields are compared with the same text
// drawn on a screen of its own.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "display/text.h"
#include "host/key_player.h"
#include "host/key_script.h"
#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/graphics.h"
#include "machine/zindo/zindo.h"
#include "screens/panel_fixture.h"
#include "support/mdx_builder.h"
#include "support/temp_folder.h"

namespace song {

// The top dot row of the information line and the columns of its file and bank fields.
constexpr int INFO_TOP_ROW = 43;
constexpr int SONG_FIELD_COLUMN = 13;
constexpr int BANK_FIELD_COLUMN = 31;
constexpr int NAME_FIELD_BYTES = 13;
// The message line's inside: dots 8-631, rows 20-35.
constexpr int MESSAGE_X_FROM = 8, MESSAGE_X_TO = 632, MESSAGE_Y_FROM = 20, MESSAGE_Y_TO = 36;

class SelectorRun : public testing::Test {
 public:
  SelectorRun() { config.drives['A'] = folder.str(); }

  // Runs the selector with the program's command line `tail`; the run is stopped
  // `tail_ms` after the last token of `keys`.
  void run(const std::string& keys, const std::string& tail = "", uint32_t tail_ms = 1000) {
    m.emplace(config);
    for (auto& [at_ns, event] : events) m->clock().schedule_at(at_ns, event);
    host::ScriptTiming timing{50 * machine::NS_PER_MS, tail_ms * machine::NS_PER_MS};
    host::KeyScriptPlayer player(*m, host::parse_key_script(keys), timing);
    m->run_program(app::selector_program, tail);
  }

  // Something that happens on the machine's clock during the run.
  void at_ms(uint32_t ms, std::function<void()> event) {
    events.emplace_back(machine::Nanoseconds(ms) * machine::NS_PER_MS, std::move(event));
  }

  std::string picture(int x_from, int y_from, int x_to, int y_to) {
    std::string out;
    for (int y = y_from; y < y_to; ++y) {
      for (int x = x_from; x < x_to; ++x) out += char('a' + m->graphics().colour(x, y));
      out += '\n';
    }
    return out;
  }
  std::string message_line() { return picture(MESSAGE_X_FROM, MESSAGE_Y_FROM, MESSAGE_X_TO, MESSAGE_Y_TO); }
  std::string info_field(int column) {
    return picture(8 * column, INFO_TOP_ROW, 8 * (column + NAME_FIELD_BYTES), INFO_TOP_ROW + 16);
  }
  nlohmann::json mxdrv() { return m->mxdrv()->state_json(); }
  const machine::zindo::Sample& slot(int n) { return *m->zindo()->samples().sample(n); }

  hervo::test::TempFolder folder;
  machine::MachineConfig config;
  std::optional<machine::Machine> m;
  std::vector<std::pair<machine::Nanoseconds, std::function<void()>>> events;
};

// The message line with `text` as put_message draws it in `colour`.
inline std::string message_alone(int colour, const char* text) {
  return screens::reference_picture([&] { display::put_message(colour, text); }, MESSAGE_X_FROM, MESSAGE_Y_FROM,
                                    MESSAGE_X_TO, MESSAGE_Y_TO);
}

// A field of the information line with `text` at `column`: put_text in `colour` on a
// bar of colour 1 as wide as the field, or without a bar on the background.
inline std::string info_alone(int colour, int column, const char* text, bool bar) {
  return screens::reference_picture(
      [&] {
        if (bar) {
          display::put_text(colour, column, INFO_TOP_ROW, text, display::COLOUR_BACKGROUND, NAME_FIELD_BYTES);
        } else {
          display::put_text(colour, column, INFO_TOP_ROW, text);
        }
      },
      8 * column, INFO_TOP_ROW, 8 * (column + NAME_FIELD_BYTES), INFO_TOP_ROW + 16);
}

// A song that plays a note on part A for ever, with its title and bank name.
inline std::string song_bytes(const std::string& title, const std::string& pdx) {
  test_support::MdxBuilder song;
  song.title(title).pdx(pdx).voice(1);
  song.track(0).voice(1).loop_point().note(test_support::NOTE_O4_A, 48).rest(48).loop();
  std::vector<uint8_t> bytes = song.build();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace song
