#pragma once
// Builds MDX songs in code for tests: a title, a bank name, voices and the tracks'
// commands, laid out as a song file (header, tracks, voice table at the end).
//
//   MdxBuilder song;
//   song.title("Test").voice(1);
//   song.track(0).voice(1).note(0x36, 48).rest(48).loop_here_end();
//   std::vector<uint8_t> bytes = song.build();

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

// Note numbers as the song gives them: 0 = o0 d+, 0x2D = o4 c, 0x36 = o4 a.
constexpr uint8_t NOTE_O4_C = 0x2D;
constexpr uint8_t NOTE_O4_A = 0x36;

class MdxTrack {
 public:
  MdxTrack& raw(std::initializer_list<uint8_t> bytes);
  // A note or a rest of `ticks` (1-256) ticks.
  MdxTrack& note(uint8_t number, int ticks);
  MdxTrack& rest(int ticks);
  MdxTrack& tempo(uint8_t timer_b);
  MdxTrack& voice(uint8_t number);
  MdxTrack& pan(uint8_t pan);
  MdxTrack& volume(uint8_t v);               // v 0-15
  MdxTrack& at_volume(uint8_t attenuation);  // @v 0-127
  MdxTrack& louder();
  MdxTrack& quieter();
  MdxTrack& gate(uint8_t q);              // q 1-8
  MdxTrack& at_gate(uint8_t before_end);  // @q m
  MdxTrack& legato();
  MdxTrack& detune(int16_t sixty_fourths);
  MdxTrack& portamento(int16_t step);
  MdxTrack& key_on_delay(uint8_t ticks);
  MdxTrack& sync_send(uint8_t track);
  MdxTrack& sync_wait();
  MdxTrack& fade_out(uint8_t speed);  // E7 01
  MdxTrack& pcm8();
  // [ ... | ... ]n: repeat start, escape (on the last pass go on after the end), end.
  MdxTrack& repeat_start(uint8_t passes);
  MdxTrack& repeat_escape();
  MdxTrack& repeat_end();
  // The loop point, then the jump back to it at the track's end.
  MdxTrack& loop_point();
  MdxTrack& loop();
  MdxTrack& end();

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void word(int value);

  std::vector<uint8_t> bytes_;
  std::vector<size_t> repeat_bodies_;
  std::vector<std::vector<size_t>> repeat_escapes_;
  size_t loop_point_ = 0;
};

class MdxBuilder {
 public:
  MdxBuilder& title(std::string sjis);
  MdxBuilder& pdx(std::string name);
  // 9 (default) or 16; with 16 the song switches PCM8 mode on at the start of track A.
  MdxBuilder& track_count(int count);
  // A plain voice: connection 7 (every operator a carrier), TL 0, quick envelopes.
  MdxBuilder& voice(uint8_t number, uint8_t connection = 7);
  // One carrier (C2 of connection 7) at TL 0, no feedback: a plain sine; release `rr`.
  MdxBuilder& sine_voice(uint8_t number, uint8_t rr = 15);
  MdxBuilder& voice_bytes(const std::array<uint8_t, 27>& bytes);
  // Track 0-15 (A-H, P, Q-W). A track left empty is F1 00.
  MdxTrack& track(int index) { return tracks_.at(size_t(index)); }

  std::vector<uint8_t> build() const;

 private:
  std::string title_ = "test";
  std::string pdx_;
  int track_count_ = 9;
  std::vector<std::array<uint8_t, 27>> voices_;
  std::array<MdxTrack, 16> tracks_{};
};

}  // namespace test_support
