/*
 * Turns chained calls into the bytes of an MDX song. Each MdxTrack call appends a command to that
 * track's own bytes, and MdxBuilder holds the title, bank name, voices and tracks until build()
 * joins them. Jumps inside a track are stored as relative distances, so build() can place the
 * track anywhere without changing them. Call loop_point() before loop(), and close each repeat
 * that contains an escape, as its distance is filled in only then.
 */
#include "support/mdx_builder.h"

#include <stdexcept>

namespace test_support {

MdxTrack& MdxTrack::raw(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes);
  return *this;
}

// High byte first. The casts keep the low 16 bits, so a negative value comes out in two's
// complement: -10 becomes FF F6.
void MdxTrack::word(int value) {
  bytes_.push_back(uint8_t(value >> 8));
  bytes_.push_back(uint8_t(value));
}

// The length is stored less one, so 48 ticks become 2F and 256 fit as FF.
MdxTrack& MdxTrack::note(uint8_t number, int ticks) { return raw({uint8_t(0x80 + number), uint8_t(ticks - 1)}); }

// One byte, 00 to 7F, covers 1 to 128 ticks, and longer rests are split: 200 becomes 7F and 47,
// that is 128 + 72.
MdxTrack& MdxTrack::rest(int ticks) {
  while (ticks > 0x80) {
    raw({0x7F});
    ticks -= 0x80;
  }
  return raw({uint8_t(ticks - 1)});
}

MdxTrack& MdxTrack::tempo(uint8_t timer_b) { return raw({0xFF, timer_b}); }
MdxTrack& MdxTrack::voice(uint8_t number) { return raw({0xFD, number}); }
MdxTrack& MdxTrack::pan(uint8_t pan) { return raw({0xFC, pan}); }
MdxTrack& MdxTrack::volume(uint8_t v) { return raw({0xFB, v}); }
// The top bit tells an @v value from a v value under the same command.
MdxTrack& MdxTrack::at_volume(uint8_t attenuation) { return raw({0xFB, uint8_t(0x80 | attenuation)}); }
MdxTrack& MdxTrack::louder() { return raw({0xF9}); }
MdxTrack& MdxTrack::quieter() { return raw({0xFA}); }
MdxTrack& MdxTrack::gate(uint8_t q) { return raw({0xF8, q}); }
// Stored as a negative byte: 8 becomes F8.
MdxTrack& MdxTrack::at_gate(uint8_t before_end) { return raw({0xF8, uint8_t(256 - before_end)}); }
MdxTrack& MdxTrack::legato() { return raw({0xF7}); }

MdxTrack& MdxTrack::detune(int16_t sixty_fourths) {
  raw({0xF3});
  word(sixty_fourths);
  return *this;
}

MdxTrack& MdxTrack::portamento(int16_t step) {
  raw({0xF2});
  word(step);
  return *this;
}

MdxTrack& MdxTrack::key_on_delay(uint8_t ticks) { return raw({0xF0, ticks}); }
MdxTrack& MdxTrack::sync_send(uint8_t track) { return raw({0xEF, track}); }
MdxTrack& MdxTrack::sync_wait() { return raw({0xEE}); }
MdxTrack& MdxTrack::fade_out(uint8_t speed) { return raw({0xE7, 0x01, speed}); }
MdxTrack& MdxTrack::pcm8() { return raw({0xE8}); }

MdxTrack& MdxTrack::repeat_start(uint8_t passes) {
  raw({0xF6, passes, 0x00});
  // The jump back lands here, after the pass count and the zero byte. The stacks let repeats nest,
  // with an end closing the innermost open start.
  repeat_bodies_.push_back(bytes_.size());
  repeat_escapes_.emplace_back();
  return *this;
}

MdxTrack& MdxTrack::repeat_escape() {
  if (repeat_escapes_.empty()) throw std::logic_error("repeat escape outside a repeat");
  // The distance isn't known yet; the zeros hold its place until repeat_end() overwrites the two
  // bytes before the position saved here.
  raw({0xF4, 0x00, 0x00});
  repeat_escapes_.back().push_back(bytes_.size());
  return *this;
}

MdxTrack& MdxTrack::repeat_end() {
  if (repeat_bodies_.empty()) throw std::logic_error("repeat end without a start");
  size_t body = repeat_bodies_.back();
  raw({0xF5});
  size_t operand = bytes_.size();
  // The distance counts from the byte after the operand. With the body at 3 and F5 at 10, the
  // operand is at 11 and the word is 3 - 13 = -10.
  word(int(body) - int(operand + 2));
  for (size_t after_escape : repeat_escapes_.back()) {
    // An escape leads to the operand of F5, not past it: with the operand at 11 and the escape
    // ending at 8, the distance is 3.
    int distance = int(operand) - int(after_escape);
    bytes_[after_escape - 2] = uint8_t(distance >> 8);
    bytes_[after_escape - 1] = uint8_t(distance);
  }
  repeat_bodies_.pop_back();
  repeat_escapes_.pop_back();
  return *this;
}

MdxTrack& MdxTrack::loop_point() {
  loop_point_ = bytes_.size();
  return *this;
}

MdxTrack& MdxTrack::loop() {
  raw({0xF1});
  // F1 is already in bytes_, so adding 2 gives the position after the operand. Without a
  // loop_point() call the jump goes to the track's first byte.
  word(int(loop_point_) - int(bytes_.size() + 2));
  return *this;
}

MdxTrack& MdxTrack::end() { return raw({0xF1, 0x00}); }

MdxBuilder& MdxBuilder::title(std::string sjis) {
  title_ = std::move(sjis);
  return *this;
}

MdxBuilder& MdxBuilder::pdx(std::string name) {
  pdx_ = std::move(name);
  return *this;
}

MdxBuilder& MdxBuilder::track_count(int count) {
  // At most 16, the size of tracks_, which build() indexes directly.
  track_count_ = count;
  return *this;
}

MdxBuilder& MdxBuilder::voice(uint8_t number, uint8_t connection) {
  std::array<uint8_t, 27> bytes{};
  bytes[0] = number;
  // The connection fills the low three bits, with the feedback above it.
  bytes[1] = uint8_t(7 << 3 | connection);
  bytes[2] = 0x0F;
  for (int op = 0; op < 4; ++op) {
    bytes[3 + op] = 0x01;   // DT1 0, MUL 1
    bytes[7 + op] = 0x00;   // TL 0
    bytes[11 + op] = 0x1F;  // AR 31
    bytes[15 + op] = 0x00;
    bytes[19 + op] = 0x00;
    bytes[23 + op] = 0x0F;  // D1L 0, RR 15
  }
  return voice_bytes(bytes);
}

MdxBuilder& MdxBuilder::sine_voice(uint8_t number, uint8_t rr) {
  std::array<uint8_t, 27> bytes{};
  bytes[0] = number;
  bytes[1] = 7;
  bytes[2] = 0x0F;
  for (int op = 0; op < 4; ++op) {
    bytes[3 + op] = 0x01;
    // Only the last operator is audible; the others get the highest attenuation.
    bytes[7 + op] = op == 3 ? 0x00 : 0x7F;
    bytes[11 + op] = 0x1F;
    bytes[23 + op] = rr;
  }
  return voice_bytes(bytes);
}

MdxBuilder& MdxBuilder::voice_bytes(const std::array<uint8_t, 27>& bytes) {
  voices_.push_back(bytes);
  return *this;
}

std::vector<uint8_t> MdxBuilder::build() const {
  std::vector<uint8_t> file(title_.begin(), title_.end());
  file.insert(file.end(), {0x0D, 0x0A, 0x1A});
  file.insert(file.end(), pdx_.begin(), pdx_.end());
  file.push_back(0x00);

  // One word for the voice table and one for each track: with 9 tracks the header takes 20 bytes,
  // so the first track starts at offset 20.
  std::vector<uint8_t> body(2 + 2 * size_t(track_count_), 0);
  // Writes by index into body, since the inserts below may move its storage.
  auto put_word = [&body](size_t at, size_t value) {
    body[at] = uint8_t(value >> 8);
    body[at + 1] = uint8_t(value);
  };
  for (int t = 0; t < track_count_; ++t) {
    // Offsets count from the start of the body, not of the file.
    put_word(2 + 2 * size_t(t), body.size());
    // This byte isn't part of the track's own bytes, so an empty track A becomes E8 F1 00.
    if (t == 0 && track_count_ == 16) body.push_back(0xE8);
    const std::vector<uint8_t>& bytes = tracks_[size_t(t)].bytes();
    if (bytes.empty()) body.insert(body.end(), {0xF1, 0x00});
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  // The voice table starts where the last track ends, so its offset is known only now.
  put_word(0, body.size());
  for (const auto& voice : voices_) body.insert(body.end(), voice.begin(), voice.end());
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace test_support
