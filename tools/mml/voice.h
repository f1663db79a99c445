#pragma once
// FM voices: the text form of a voice definition and the 27-byte voice record of an MDX.
//
//   @n = {
//     AR D1R D2R RR D1L TL KS MUL DT1 DT2 AMS-EN     operator M1
//     ...                                             C1, M2, C2
//     CON FL MASK
//   }
//
// The operator rows go in the order of the key-on bits and the slot mask (M1, C1, M2,
// C2); the record stores them in register order (M1, M2, C1, C2).

#include <array>
#include <cstdint>

#include "mml/reader.h"

namespace mml {

struct Operator {
  int ar = 0, d1r = 0, d2r = 0, rr = 0, d1l = 0, tl = 0, ks = 0, mul = 0, dt1 = 0, dt2 = 0, ams_en = 0;
};

struct Voice {
  int number = 0;
  std::array<Operator, 4> ops;  // M1, C1, M2, C2
  int con = 0, fl = 0, mask = 0;
};

constexpr size_t VOICE_RECORD_BYTES = 27;

// Reads "= { ... }" after "@n" (the reader stands just behind the number).
Voice parse_voice(Reader& in, int number);

std::array<uint8_t, VOICE_RECORD_BYTES> voice_record(const Voice& voice);

}  // namespace mml
