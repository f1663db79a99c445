#pragma once
// The bytes of one MDX track: notes and rests split to what one event can hold, ties,
// repeats with their escape, the loop point and the end of track, with the jump words
// that tie them together. It also counts the track's length in ticks.

#include <cstdint>
#include <vector>

#include "mml/error.h"

namespace mml {

struct TrackLength {
  bool used = false;        // the track takes time (holds notes or rests)
  bool loops = false;       // it ends with a jump back to its loop point
  int64_t intro_ticks = 0;  // ticks before the loop point (the whole track when it does not loop)
  int64_t loop_ticks = 0;   // ticks from the loop point to the end
};

class TrackWriter {
 public:
  // Events of one note or rest hold at most this many ticks.
  static constexpr int MAX_NOTE_TICKS = 256;
  static constexpr int MAX_REST_TICKS = 128;
  static constexpr int MAX_NOTE = 95;

  void bytes(std::initializer_list<uint8_t> command);
  // A note of `ticks` (>= 1); longer than one event holds, it becomes tied events.
  void note(int key, int64_t ticks);
  void rest(int64_t ticks);
  // Ties the last note to whatever note comes next: legato goes before its last event.
  void tie_last_note();
  void repeat_start(const Position& at);
  void repeat_escape(const Position& at);
  void repeat_end(int passes, const Position& at);
  void loop_point(const Position& at);
  bool in_repeat() const { return !repeats_.empty(); }

  // Ends the track (F1 00, or F1 and the jump to the loop point) and gives its bytes.
  std::vector<uint8_t> finish();
  TrackLength length() const;

 private:
  struct Repeat {
    size_t body = 0;               // offset of the first byte of the body
    size_t escape = SIZE_MAX;      // offset of the F4 command, if any
    int64_t ticks = 0;             // ticks of the body so far
    int64_t ticks_to_escape = -1;  // ticks of the body before the escape
    Position at;                   // the '[' for "not closed"
  };

  void add_ticks(int64_t ticks);
  void word(size_t at, int64_t value, const Position& where, const char* what);

  std::vector<uint8_t> data_;
  std::vector<Repeat> repeats_;
  int64_t ticks_ = 0;  // outside every repeat
  size_t last_note_event_ = SIZE_MAX;
  size_t loop_at_ = SIZE_MAX;
  int64_t loop_ticks_at_ = 0;
  Position loop_position_;
};

}  // namespace mml
