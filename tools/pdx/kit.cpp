/*
 * Reads the text of a kit, one sound a line: an entry number, the sound's name, then its
 * name=value settings. A sound starts from the defaults of its kind, which the settings overwrite
 * one by one, so the last of two equal settings counts. Entries without a line stay empty.
 */
#include "pdx/kit.h"

#include "mml/reader.h"

namespace pdx {
namespace {

struct Setting {
  const char* name;
  int64_t lo, hi;
  int DrumParams::*member;
};

constexpr std::array<Setting, 6> SETTINGS = {{
    {"pitch", 20, 7000, &DrumParams::pitch_hz},
    {"sweep", 0, 1000, &DrumParams::sweep_percent},
    {"decay", 1, 5000, &DrumParams::decay_ms},
    {"length", 10, 4000, &DrumParams::length_ms},
    {"tone", 0, 100, &DrumParams::tone_percent},
    {"level", 1, 100, &DrumParams::level_percent},
}};

// Gives an empty string when no letter or _ comes next; the callers turn that into their own
// error.
std::string word(mml::Reader& in) {
  std::string out;
  while ((in.peek() >= 'a' && in.peek() <= 'z') || in.peek() == '_') out += in.next();
  return out;
}

void setting(mml::Reader& in, DrumParams& params) {
  mml::Position at = in.position();
  std::string name = word(in);
  if (name.empty()) in.fail("expected a setting (name=value)");
  if (!in.take('=')) in.fail("expected = after " + name);
  // Kept out of the table, whose members are int while the seed is unsigned.
  if (name == "seed") {
    params.seed = uint32_t(in.number("seed"));
    return;
  }
  for (const Setting& s : SETTINGS) {
    if (name == s.name) {
      params.*s.member = in.number_in(s.name, s.lo, s.hi);
      return;
    }
  }
  mml::Reader::fail_at(at, "unknown setting " + name + " (pitch sweep decay length tone level seed)");
}

}  // namespace

Kit parse_kit(std::string_view text, const std::string& file_name) {
  Kit kit;
  mml::Reader in(text, file_name);
  for (;;) {
    in.skip_blank_lines();
    if (in.at_end()) return kit;
    mml::Position at = in.position();
    int entry = in.number_in("the entry", 0, int64_t(BANK_ENTRIES) - 1);
    if (kit[size_t(entry)]) mml::Reader::fail_at(at, "entry " + std::to_string(entry) + " is given twice");
    in.skip_blanks();
    mml::Position sound_at = in.position();
    std::string sound = word(in);
    std::optional<DrumKind> kind = drum_kind(sound);
    if (!kind) mml::Reader::fail_at(sound_at, "unknown sound '" + sound + "' (kick snare hat tom clap rim cowbell crash)");
    KitEntry kit_entry{*kind, default_params(*kind)};
    // Gives sounds of one kind different noise in different entries: a snare in entry 2 gets 2 +
    // 15838 = 15840. It comes before the settings, so seed= replaces the whole sum.
    kit_entry.params.seed += uint32_t(entry) * 7919u;
    for (;;) {
      in.skip_blanks();
      if (in.at_end() || in.peek() == '\n') break;
      setting(in, kit_entry.params);
    }
    kit[size_t(entry)] = kit_entry;
  }
}

}  // namespace pdx
