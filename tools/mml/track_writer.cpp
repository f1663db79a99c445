/*
 * Builds a track as one growing byte buffer and counts its ticks alongside. Notes and rests are
 * appended as they come; a jump gets zero bytes for its operand, which word() fills in once both
 * ends are known. Open repeats form a stack: ticks go to the innermost one, and repeat_end() pops
 * it and hands its total to whatever encloses it. finish() comes last and once, since it appends
 * the end command.
 */
#include "mml/track_writer.h"

#include <algorithm>

namespace mml {
namespace {

constexpr uint8_t LEGATO = 0xF7;
constexpr uint8_t REPEAT_START = 0xF6;
constexpr uint8_t REPEAT_END = 0xF5;
constexpr uint8_t REPEAT_ESCAPE = 0xF4;
constexpr uint8_t END_OR_JUMP = 0xF1;

// Tick counts only inform (lengths, loop checks); they stop growing far beyond any
// song rather than overflow in deeply nested repeats.
constexpr int64_t TICKS_CAP = int64_t(1) << 48;

int64_t capped(int64_t ticks) { return std::min(ticks, TICKS_CAP); }

}  // namespace

void TrackWriter::bytes(std::initializer_list<uint8_t> command) { data_.insert(data_.end(), command); }

void TrackWriter::add_ticks(int64_t ticks) {
  int64_t& total = repeats_.empty() ? ticks_ : repeats_.back().ticks;
  total = capped(total + ticks);
}

// Every full piece gets legato so that it runs on into the next. 300 ticks become a legato event
// of 256, stored as 255, and a plain one of 44, stored as 43; exactly 256 stay one event.
void TrackWriter::note(int key, int64_t ticks) {
  add_ticks(ticks);
  while (ticks > MAX_NOTE_TICKS) {
    data_.push_back(LEGATO);
    data_.push_back(uint8_t(0x80 + key));
    data_.push_back(uint8_t(MAX_NOTE_TICKS - 1));
    ticks -= MAX_NOTE_TICKS;
  }
  last_note_event_ = data_.size();
  data_.push_back(uint8_t(0x80 + key));
  data_.push_back(uint8_t(ticks - 1));
}

// A length byte stays within 0-127, below the 0x80 where note bytes begin. 300 ticks give 127,
// 127, 43.
void TrackWriter::rest(int64_t ticks) {
  add_ticks(ticks);
  while (ticks > 0) {
    int64_t part = std::min<int64_t>(ticks, MAX_REST_TICKS);
    data_.push_back(uint8_t(part - 1));
    ticks -= part;
  }
}

void TrackWriter::tie_last_note() {
  // SIZE_MAX means there is no note to tie. Resetting to it afterwards keeps a second tie from
  // inserting legato twice.
  if (last_note_event_ < data_.size()) data_.insert(data_.begin() + ptrdiff_t(last_note_event_), LEGATO);
  last_note_event_ = SIZE_MAX;
}

void TrackWriter::repeat_start(const Position& at) {
  data_.push_back(REPEAT_START);
  data_.push_back(0);  // passes, known at the end
  data_.push_back(0);  // the driver's counter
  Repeat repeat;
  repeat.body = data_.size();
  repeat.at = at;
  repeats_.push_back(repeat);
}

void TrackWriter::repeat_escape(const Position& at) {
  Repeat& repeat = repeats_.back();
  if (repeat.escape != SIZE_MAX) throw MmlError(at, "a repeat has one escape / at most");
  repeat.escape = data_.size();
  repeat.ticks_to_escape = repeat.ticks;
  data_.insert(data_.end(), {REPEAT_ESCAPE, 0, 0});
}

void TrackWriter::word(size_t at, int64_t value, const Position& where, const char* what) {
  if (value < -32768 || value > 32767) throw MmlError(where, std::string(what) + " spans more than 32 KiB of track");
  data_[at] = uint8_t(uint16_t(value) >> 8);
  data_[at + 1] = uint8_t(value);
}

void TrackWriter::repeat_end(int passes, const Position& at) {
  Repeat repeat = repeats_.back();
  repeats_.pop_back();
  data_[repeat.body - 2] = uint8_t(passes);  // 256 passes are written as 0
  data_.push_back(REPEAT_END);
  size_t operand = data_.size();
  data_.insert(data_.end(), {0, 0});
  // Counted from behind the operand back to the body: with the body at 3 and F5 at 13, the operand
  // ends at 16 and holds -13.
  word(operand, int64_t(repeat.body) - int64_t(data_.size()), at, "the repeat");
  if (repeat.escape != SIZE_MAX) {
    word(repeat.escape + 1, int64_t(operand) - int64_t(repeat.escape + 3), at, "the repeat's escape");
  }
  int64_t last_pass = repeat.escape != SIZE_MAX ? repeat.ticks_to_escape : repeat.ticks;
  // Only the last pass leaves at the escape: 3 passes of 96 ticks with the escape at 48 take 2 x
  // 96 + 48 = 240.
  add_ticks(capped(repeat.ticks * (passes - 1)) + last_pass);
  // The jump words are fixed now; a later tie that inserted a byte into the body would make them
  // wrong.
  last_note_event_ = SIZE_MAX;
}

void TrackWriter::loop_point(const Position& at) {
  if (loop_at_ != SIZE_MAX) throw MmlError(at, "a track has one loop point L at most");
  if (!repeats_.empty()) throw MmlError(at, "the loop point L cannot stand inside a repeat");
  loop_at_ = data_.size();
  loop_ticks_at_ = ticks_;
  loop_position_ = at;
}

std::vector<uint8_t> TrackWriter::finish() {
  if (!repeats_.empty()) throw MmlError(repeats_.back().at, "this repeat [ is never closed with ]");
  data_.push_back(END_OR_JUMP);
  size_t operand = data_.size();
  data_.insert(data_.end(), {0, 0});
  if (loop_at_ != SIZE_MAX) {
    if (ticks_ == loop_ticks_at_) {
      throw MmlError(loop_position_, "nothing after the loop point L takes time, so the loop would never advance");
    }
    word(operand, int64_t(loop_at_) - int64_t(data_.size()), loop_position_, "the loop");
  }
  return data_;
}

TrackLength TrackWriter::length() const {
  TrackLength length;
  length.used = ticks_ > 0;
  length.loops = loop_at_ != SIZE_MAX;
  length.intro_ticks = length.loops ? loop_ticks_at_ : ticks_;
  length.loop_ticks = length.loops ? ticks_ - loop_ticks_at_ : 0;
  return length;
}

}  // namespace mml
