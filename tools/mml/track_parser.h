#pragma once
// The MML commands of one track, read a line at a time into its TrackWriter.
//
//   c d e f g a b [+ # -] [len]  note      r [len]  rest        len: n (a 1/n note) | %ticks, then dots
//   l len  default length      o n  octave 0-8      > <  octave up, down
//   &  tie / slur to the next note (&len: the same note again)
//   q n  gate 1-8   @q n  gate: n ticks short    v n  volume 0-15   @v n  volume 0-127
//   ( )  one step quieter, louder                @n  voice         p n  pan 0-3
//   t n  tempo in beats per minute               @t n  Timer-B value
//   [ ... / ... ]n  repeat n times, / leaves on the last pass        L  loop point
//   D n  detune in 1/64 semitone      k n  key-on delay in ticks     y r,v  OPM register
//   MP w,period,step  MA w,period,step  pitch / volume LFO (MPON MPOF MAON MAOF)
//   MH wave,lfrq,pmd,amd,pms,ams[,sync]  the OPM's LFO (MHON MHOF)   MD n  LFO delay
//   F n  ADPCM rate 0-4 (PCM tracks)

#include <vector>

#include "mml/reader.h"
#include "mml/track_writer.h"

namespace mml {

struct VoiceUse {
  int number = 0;
  Position at;
};

class TrackParser {
 public:
  explicit TrackParser(char name);

  // Reads commands up to the end of the line (the line end itself stays unread).
  void parse_line(Reader& in, std::vector<VoiceUse>& voice_uses);

  char name() const { return name_; }
  bool pcm() const { return name_ >= 'P'; }
  TrackWriter& writer() { return writer_; }

  // What the commands see and change.
  struct State {
    int octave = 4;
    int64_t default_ticks = 48;
    bool after_note = false;  // the last command was a note (a tie may follow)
    int last_key = 0;
  };

 private:
  char name_;
  State state_;
  TrackWriter writer_;
};

}  // namespace mml
