/*
 * Translates the MML of one track into driver commands. parse_line looks up each command letter in
 * a table and calls its handler, which reads its arguments from the shared reader and sends bytes,
 * notes or repeat marks to the track's writer. Octave, default length and the last note live in
 * the parser's state, so they carry over from one line to the next. Voice numbers are only noted
 * here with their place, for a check once the whole song is read.
 */
#include "mml/track_parser.h"

#include <array>
#include <cstdio>
#include <string>

namespace mml {
namespace {

constexpr int WHOLE_NOTE_TICKS = 192;

// What a handler needs for one command. All but the last two members refer to objects that outlive
// the call, so changes to the state and the output persist.
struct Context {
  Reader& in;
  TrackParser::State& state;
  TrackWriter& out;
  std::vector<VoiceUse>& voice_uses;
  Position at;  // of the command letter
  bool pcm;
};

using Command = void (*)(Context&);

// A length: "n" for a 1/n note or "%t" for t ticks, or nothing for the default;
// then dots, each adding half of what the previous one added.
int64_t length(Reader& in, int64_t default_ticks) {
  Position at = in.position();
  int64_t ticks = default_ticks;
  if (in.take('%')) {
    ticks = in.number_in("a length in ticks", 1, 65535);
  } else if (in.at_digit()) {
    int64_t n = in.number("a length");
    // Zero is tested first, as it would otherwise divide by zero. Only exact divisors pass, so
    // that no length is rounded.
    if (n == 0 || WHOLE_NOTE_TICKS % n != 0) {
      Reader::fail_at(at, "a length must divide a whole note of 192 ticks (1 2 3 4 6 8 12 16 24 32 48 64 96 192), "
                          "or be %ticks");
    }
    ticks = WHOLE_NOTE_TICKS / n;
  }
  // Holds what the last step added, and each dot halves it: "4." is 48 + 24 = 72 ticks, "4.." is
  // 84. An odd amount cannot be halved, so "%3." is refused.
  int64_t added = ticks;
  while (in.peek() == '.') {
    if (added % 2 != 0) in.fail("this dot would make the length a fraction of a tick");
    in.next();
    added /= 2;
    ticks += added;
  }
  return ticks;
}

void comma(Reader& in) {
  in.skip_blanks();
  if (!in.take(',')) in.fail("expected ,");
  in.skip_blanks();
}

void note(Context& c) {
  // Octaves begin at c, which is why a and b have the highest values.
  static constexpr std::array<int, 7> SEMITONES = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  char letter = c.in.next();
  // Key 0 is d+ of octave 0: 0 * 12 + 3 - 3. An a in octave 4 gives 48 + 9 - 3 = 54. The range is
  // checked after the accidentals, so a note may start below 0 and be raised into range.
  int key = c.state.octave * 12 + SEMITONES[size_t(letter - 'a')] - 3;
  for (;;) {
    if (c.in.take('+') || c.in.take('#')) {
      ++key;
    } else if (c.in.take('-')) {
      --key;
    } else {
      break;
    }
  }
  if (key < 0 || key > TrackWriter::MAX_NOTE) {
    Reader::fail_at(c.at, std::string("the note ") + letter + " in octave " + std::to_string(c.state.octave) +
                              " is out of range (o0 d+ to o8 d)");
  }
  c.out.note(key, length(c.in, c.state.default_ticks));
  c.state.last_key = key;
  c.state.after_note = true;
}

void rest(Context& c) {
  c.in.next();
  c.out.rest(length(c.in, c.state.default_ticks));
}

// A bare & ties the note before it to whatever comes next. With a length directly behind it, as in
// "c4&8", it also writes a second note of the same key. The flag is set again at the end so that
// "c4&8&8" can go on.
void tie(Context& c) {
  c.in.next();
  if (!c.state.after_note) Reader::fail_at(c.at, "& must follow a note");
  c.out.tie_last_note();
  if (c.in.at_digit() || c.in.peek() == '%' || c.in.peek() == '.') {
    c.out.note(c.state.last_key, length(c.in, c.state.default_ticks));
  }
  c.state.after_note = true;
}

void default_length(Context& c) {
  c.in.next();
  // A number or % is required, so a lone dot cannot lengthen the current default. "l8." is fine
  // and sets 36 ticks.
  if (!c.in.at_digit() && c.in.peek() != '%') c.in.fail("expected a length after l");
  c.state.default_ticks = length(c.in, c.state.default_ticks);
}

void octave(Context& c) {
  c.in.next();
  c.state.octave = c.in.number_in("the octave", 0, 8);
}

void octave_up(Context& c) {
  c.in.next();
  if (c.state.octave == 8) Reader::fail_at(c.at, "> goes above octave 8");
  ++c.state.octave;
}

void octave_down(Context& c) {
  c.in.next();
  if (c.state.octave == 0) Reader::fail_at(c.at, "< goes below octave 0");
  --c.state.octave;
}

void gate(Context& c) {
  c.in.next();
  c.out.bytes({0xF8, uint8_t(c.in.number_in("q", 1, 8))});
}

void volume(Context& c) {
  c.in.next();
  // Shares its command byte with @v, which sets bit 7 of the value: v gives 0 to 15, @v gives 80h
  // to FFh.
  c.out.bytes({0xFB, uint8_t(c.in.number_in("the volume v", 0, 15))});
}

void quieter(Context& c) {
  c.in.next();
  c.out.bytes({0xFA});
}

void louder(Context& c) {
  c.in.next();
  c.out.bytes({0xF9});
}

void pan(Context& c) {
  c.in.next();
  c.out.bytes({0xFC, uint8_t(c.in.number_in("the pan p", 0, 3))});
}

// Timer-B for a tempo: 48 ticks a quarter note, one tick per (256 - B) x 256 us, so
// 256 - B = 78125 / (16 x bpm), taken to the nearest whole value.
void tempo(Context& c) {
  c.in.next();
  int bpm = c.in.number_in("the tempo t", 20, 4882);
  // Adding half the divisor rounds to nearest. At 120 bpm this is 158170 / 3840 = 41, so the byte
  // is 215. The limits keep the result within 244 to 1: at 19 bpm it would be 257 and no longer
  // fit.
  int ticks = (2 * 78125 + 16 * bpm) / (32 * bpm);
  c.out.bytes({0xFF, uint8_t(256 - ticks)});
}

void at_command(Context& c) {
  c.in.next();
  if (c.in.take('v')) {
    c.out.bytes({0xFB, uint8_t(0x80 + c.in.number_in("the volume @v", 0, 127))});
  } else if (c.in.take('q')) {
    // "@q m": the gate is m ticks short of the note; the driver reads 256 - m.
    int short_ticks = c.in.number_in("@q", 0, 128);
    // Zero needs its own case because 256 does not fit a byte; it becomes the value that q8 sends.
    // "@q10" gives 246, and the largest, 128, gives 80h, so these values never meet the 1 to 8 of
    // q.
    c.out.bytes({0xF8, uint8_t(short_ticks == 0 ? 8 : 256 - short_ticks)});
  } else if (c.in.take('t')) {
    c.out.bytes({0xFF, uint8_t(c.in.number_in("the Timer-B value @t", 0, 255))});
  } else if (c.in.at_digit()) {
    if (c.pcm) Reader::fail_at(c.at, "a PCM track has no FM voice");
    int number = c.in.number_in("the voice number", 0, 255);
    // The voice may be defined further down or in another source, so only its number and place are
    // kept for now.
    c.voice_uses.push_back({number, c.at});
    c.out.bytes({0xFD, uint8_t(number)});
  } else {
    c.in.fail("expected a voice number, @v, @q or @t");
  }
}

void repeat_start(Context& c) {
  c.in.next();
  c.out.repeat_start(c.at);
}

void repeat_escape(Context& c) {
  c.in.next();
  // Asked here so that the fault is reported at the slash before the writer is called.
  if (!c.out.in_repeat()) Reader::fail_at(c.at, "/ stands outside a repeat");
  c.out.repeat_escape(c.at);
}

void repeat_end(Context& c) {
  c.in.next();
  if (!c.out.in_repeat()) Reader::fail_at(c.at, "] has no [ before it");
  // Without a count directly behind the bracket, the section plays twice.
  int passes = c.in.at_digit() ? c.in.number_in("the repeat count", 1, 256) : 2;
  c.out.repeat_end(passes, c.at);
}

void loop_point(Context& c) {
  c.in.next();
  c.out.loop_point(c.at);
}

void detune(Context& c) {
  c.in.next();
  int detune = c.in.signed_number_in("the detune D", -32768, 32767);
  // High byte first, in two's complement: -2 is sent as FFh FEh.
  c.out.bytes({0xF3, uint8_t(uint16_t(detune) >> 8), uint8_t(detune)});
}

void key_on_delay(Context& c) {
  c.in.next();
  c.out.bytes({0xF0, uint8_t(c.in.number_in("the key-on delay k", 0, 255))});
}

void register_write(Context& c) {
  c.in.next();
  // Read before the value because the comma between them has to be consumed in order.
  int reg = c.in.number_in("the register of y", 0, 255);
  comma(c.in);
  c.out.bytes({0xFE, uint8_t(reg), uint8_t(c.in.number_in("the value of y", 0, 255))});
}

void pcm_rate(Context& c) {
  c.in.next();
  if (!c.pcm) Reader::fail_at(c.at, "F (the ADPCM rate) is for PCM tracks");
  c.out.bytes({0xED, uint8_t(c.in.number_in("the ADPCM rate F", 0, 4))});
}

// MP / MA: wave, period in ticks, step per tick.
void software_lfo(Context& c, uint8_t command) {
  int wave = c.in.number_in("the LFO wave", 0, 3);
  comma(c.in);
  int period = c.in.number_in("the LFO period", 1, 65535);
  comma(c.in);
  int step = c.in.signed_number_in("the LFO step", -32768, 32767);
  // "MP0,24,-10" becomes ECh 00h 00h 18h FFh F6h.
  c.out.bytes({command, uint8_t(wave), uint8_t(period >> 8), uint8_t(period), uint8_t(uint16_t(step) >> 8),
               uint8_t(step)});
}

void hardware_lfo(Context& c) {
  int wave = c.in.number_in("the LFO wave", 0, 3);
  comma(c.in);
  int lfrq = c.in.number_in("LFRQ", 0, 255);
  comma(c.in);
  int pmd = c.in.number_in("PMD", 0, 127);
  comma(c.in);
  int amd = c.in.number_in("AMD", 0, 127);
  comma(c.in);
  int pms = c.in.number_in("PMS", 0, 7);
  comma(c.in);
  int ams = c.in.number_in("AMS", 0, 3);
  int sync = 0;
  c.in.skip_blanks();
  // The seventh argument is optional; without it sync stays 0.
  if (c.in.peek() == ',') {
    comma(c.in);
    sync = c.in.number_in("the LFO sync", 0, 1);
  }
  // Several values share bytes: sync 1 with wave 2 gives 42h, PMS 5 with AMS 2 gives 52h. Bit 7
  // marks the PMD byte, while AMD ends at 127 and so leaves it clear.
  c.out.bytes({0xEA, uint8_t(sync << 6 | wave), uint8_t(lfrq), uint8_t(0x80 | pmd), uint8_t(amd),
               uint8_t(pms << 4 | ams)});
}

void lfo(Context& c) {
  c.in.next();
  struct Switch {
    const char* word;
    uint8_t command, value;
  };
  static constexpr std::array<Switch, 6> SWITCHES = {{{"PON", 0xEC, 0x81},
                                                      {"POF", 0xEC, 0x80},
                                                      {"AON", 0xEB, 0x81},
                                                      {"AOF", 0xEB, 0x80},
                                                      {"HON", 0xEA, 0x81},
                                                      {"HOF", 0xEA, 0x80}}};
  // The switch words must be tried before the single letters: 'P' would otherwise match the start
  // of "POF" and then look for a wave number. Their values, 80h and 81h, cannot be confused with a
  // first argument byte, which is at most 43h.
  for (const Switch& s : SWITCHES) {
    if (c.in.take(s.word)) return c.out.bytes({s.command, s.value});
  }
  if (c.in.take('P')) return software_lfo(c, 0xEC);
  if (c.in.take('A')) return software_lfo(c, 0xEB);
  if (c.in.take('H')) return hardware_lfo(c);
  if (c.in.take('D')) return c.out.bytes({0xE9, uint8_t(c.in.number_in("the LFO delay MD", 0, 255))});
  c.in.fail("expected MP, MA, MH or MD");
}

// Characters not set here stay null, which is how parse_line recognises an unknown command.
constexpr std::array<Command, 128> command_table() {
  std::array<Command, 128> table{};
  for (char letter : std::string_view("abcdefg")) table[size_t(letter)] = note;
  table['r'] = rest;
  table['&'] = tie;
  table['l'] = default_length;
  table['o'] = octave;
  table['>'] = octave_up;
  table['<'] = octave_down;
  table['q'] = gate;
  table['v'] = volume;
  table['('] = quieter;
  table[')'] = louder;
  table['p'] = pan;
  table['t'] = tempo;
  table['@'] = at_command;
  table['['] = repeat_start;
  table['/'] = repeat_escape;
  table[']'] = repeat_end;
  table['L'] = loop_point;
  table['D'] = detune;
  table['k'] = key_on_delay;
  table['y'] = register_write;
  table['F'] = pcm_rate;
  table['M'] = lfo;
  return table;
}

constexpr std::array<Command, 128> COMMANDS = command_table();

std::string describe(char c) {
  // Control codes, spaces and bytes from 7Fh up are shown in hex, such as "byte 83h", so that the
  // message stays readable.
  if (c > ' ' && c < 0x7F) return std::string("'") + c + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02Xh", unsigned(uint8_t(c)));
  return std::string("byte ") + hex;
}

}  // namespace

TrackParser::TrackParser(char name) : name_(name) {}

// Runs to the end of the line without consuming the line end, which the caller checks. The state
// is kept, so the next line for this track goes on where this one stopped.
void TrackParser::parse_line(Reader& in, std::vector<VoiceUse>& voice_uses) {
  for (;;) {
    in.skip_blanks();
    if (in.at_end() || in.peek() == '\n') return;
    char c = in.peek();
    // The cast keeps bytes from 80h up from becoming negative indexes; they fall outside the table
    // and count as unknown.
    Command command = uint8_t(c) < COMMANDS.size() ? COMMANDS[uint8_t(c)] : nullptr;
    if (command == nullptr) in.fail("unknown command " + describe(c));
    // Each command clears the flag before it runs, and the note handler sets it again, so & is
    // accepted after a note but not after "c4 l8". For & itself the old value is restored so that
    // its handler can test it. Blanks and line ends leave the flag alone.
    bool was_note = state_.after_note;
    state_.after_note = false;
    if (c == '&') state_.after_note = was_note;
    Context context{in, state_, writer_, voice_uses, in.position(), pcm()};
    command(context);
  }
}

}  // namespace mml
