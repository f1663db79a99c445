/*
 * Reads a voice definition into a Voice and packs a Voice into its record. One table of operator
 * fields drives the parsing, so its order is the order of the values in the text. The maximum
 * checked for each value is also what fits its bits in the record, and voice_record() relies on
 * that, as it shifts without masking.
 */
#include "mml/voice.h"

namespace mml {
namespace {

struct Field {
  const char* name;
  int max;
  int Operator::*member;
};

constexpr std::array<Field, 11> OPERATOR_FIELDS = {{
    {"AR", 31, &Operator::ar},
    {"D1R", 31, &Operator::d1r},
    {"D2R", 31, &Operator::d2r},
    {"RR", 15, &Operator::rr},
    {"D1L", 15, &Operator::d1l},
    {"TL", 127, &Operator::tl},
    {"KS", 3, &Operator::ks},
    {"MUL", 15, &Operator::mul},
    {"DT1", 7, &Operator::dt1},
    {"DT2", 3, &Operator::dt2},
    {"AMS-EN", 1, &Operator::ams_en},
}};

constexpr std::array<const char*, 4> OPERATOR_NAMES = {"M1", "C1", "M2", "C2"};

// Register order of the record: M1, M2, C1, C2, as indexes into Voice::ops.
constexpr std::array<int, 4> REGISTER_ORDER = {0, 2, 1, 3};

// A run of commas counts as one separator, so a gap between two commas is not read as 0.
void skip_separators(Reader& in) {
  for (;;) {
    in.skip_blank_lines();
    if (!in.take(',')) return;
  }
}

int value(Reader& in, const std::string& what, int max) {
  skip_separators(in);
  // Tested first so that a voice cut short names the value it lacks.
  if (in.peek() == '}') in.fail("the voice ends before its " + what + " value");
  return in.number_in(what.c_str(), 0, max);
}

}  // namespace

Voice parse_voice(Reader& in, int number) {
  Voice voice;
  voice.number = number;
  in.skip_blanks();
  // The result is ignored, so the = may be left out.
  in.take('=');
  in.skip_blank_lines();
  if (!in.take('{')) in.fail("expected { after the voice number");
  for (size_t op = 0; op < voice.ops.size(); ++op) {
    for (const Field& field : OPERATOR_FIELDS) {
      voice.ops[op].*field.member = value(in, std::string(OPERATOR_NAMES[op]) + " " + field.name, field.max);
    }
  }
  voice.con = value(in, "CON", 7);
  voice.fl = value(in, "FL", 7);
  voice.mask = value(in, "slot mask", 15);
  skip_separators(in);
  if (!in.take('}')) in.fail("a voice has 47 values (4 operators of 11, then CON FL mask); expected }");
  return voice;
}

std::array<uint8_t, VOICE_RECORD_BYTES> voice_record(const Voice& voice) {
  std::array<uint8_t, VOICE_RECORD_BYTES> record{};
  record[0] = uint8_t(voice.number);
  record[1] = uint8_t(voice.fl << 3 | voice.con);
  record[2] = uint8_t(voice.mask);
  for (int slot = 0; slot < 4; ++slot) {
    // Slot 1 takes ops[2], so the TL of M2 lands in record[8], before that of C1 in record[9].
    const Operator& op = voice.ops[REGISTER_ORDER[slot]];
    record[3 + slot] = uint8_t(op.dt1 << 4 | op.mul);
    record[7 + slot] = uint8_t(op.tl);
    record[11 + slot] = uint8_t(op.ks << 6 | op.ar);
    record[15 + slot] = uint8_t(op.ams_en << 7 | op.d1r);
    record[19 + slot] = uint8_t(op.dt2 << 6 | op.d2r);
    record[23 + slot] = uint8_t(op.d1l << 4 | op.rr);
  }
  return record;
}

}  // namespace mml
