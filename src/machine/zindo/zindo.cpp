/*
 * Brings the driver up inside the emulated machine: the constructor reserves the resident segment,
 * checks the configured limits, writes the header, fills the first slots with tones if a held bank
 * is named, and installs the calls. write_header zeroes the whole segment, so it has to run before
 * hold_bank puts the owner tag and bank name there. After that bench_second keeps rescheduling
 * itself and exchanges two words in the segment with the benched program.
 */
#include "machine/zindo/zindo.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace machine::zindo {

namespace {

constexpr uint8_t ENTRY_JUMP[] = {0xEB, 0x09, 0x90};
constexpr char SIGNATURE[] = "ZINDO";
constexpr uint16_t SIGNATURE_OFFSET = 3;
constexpr uint8_t VARIANT = 0x01;
constexpr uint16_t IRET_OFFSET = 0x0B;
constexpr uint8_t IRET = 0xCF;

// The bank an earlier run leaves behind: a few 16-bit tones in the first slots.
constexpr int HELD_SAMPLES = 4;
constexpr int HELD_SAMPLE_FRAMES = 1024;
constexpr int HELD_AMPLITUDE = 8000;

// A triangle wave between -8000 and 8000. Index 0 has a period of 16 frames: phase 0 gives -8000,
// 4 gives 0, 8 gives 8000 and 12 gives 0 again. The product reaches 64000 before the division, so
// it is worked out in int and narrowed afterwards.
std::vector<uint8_t> held_tone(int index) {
  int period = 16 * (index + 1);
  std::vector<uint8_t> data;
  data.reserve(HELD_SAMPLE_FRAMES * 2);
  for (int frame = 0; frame < HELD_SAMPLE_FRAMES; ++frame) {
    int phase = frame % period;
    int half = period / 2;
    int rise = phase < half ? phase : period - phase;
    auto value = int16_t(HELD_AMPLITUDE * (2 * rise - half) / half);
    data.push_back(uint8_t(value));
    data.push_back(uint8_t(uint16_t(value) >> 8));
  }
  return data;
}

bool is_bank_name(const std::string& name) {
  if (name.empty() || name.size() > ZINDO_BANK_NAME_MAX) return false;
  for (char c : name) {
    // Spaces are refused as well. Bytes from 80h up fail one of the two tests whether char is
    // signed or not.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

Zindo::Zindo(Machine& machine)
    : machine_(machine),
      segment_(machine.reserve_resident(ZINDO_PARAGRAPHS)),
      version_(machine.config().zindo_version.value_or(0)),
      samples_(machine.config().zindo_capacity_bytes) {
  if (version_ > ZINDO_VERSION_MAX) {
    throw ConfigError("ZINDO version " + std::to_string(version_) + " cannot be reported (at most " +
                      std::to_string(ZINDO_VERSION_MAX) + ")");
  }
  if (samples_.capacity_bytes() > ZINDO_CAPACITY_BYTES_MAX) {
    throw ConfigError("ZINDO's sample memory of " + std::to_string(samples_.capacity_bytes()) +
                      " bytes cannot be given (at most " + std::to_string(ZINDO_CAPACITY_BYTES_MAX) + ")");
  }
  write_header(version_);
  if (!machine.config().zindo_held.empty()) hold_bank(machine.config().zindo_held);
  install_calls();
  next_bench_ns_ = machine_.clock().now_ns() + NS_PER_S;
  machine_.clock().schedule_at(next_bench_ns_, [this] { bench_second(); });
}

void Zindo::write_header(unsigned version) {
  uint8_t* base = machine_.memory().ram(uint32_t{segment_} * 16);
  // The zeroed bench count matches the initial bench_count_at_second_, so the first difference
  // counts from 0.
  std::fill_n(base, ZINDO_PARAGRAPHS * 16, uint8_t{0});
  std::copy(std::begin(ENTRY_JUMP), std::end(ENTRY_JUMP), base);
  std::copy_n(SIGNATURE, 5, base + SIGNATURE_OFFSET);
  base[SIGNATURE_OFFSET + 5] = VARIANT;
  // Version 123 is stored as 1 and 23. The constructor's limit of 25599 keeps the hundreds within
  // a byte.
  base[SIGNATURE_OFFSET + 6] = uint8_t(version / 100);
  base[SIGNATURE_OFFSET + 7] = uint8_t(version % 100);
  base[IRET_OFFSET] = IRET;
}

void Zindo::hold_bank(const std::string& name) {
  if (!is_bank_name(name)) {
    throw ConfigError("held ZINDO bank \"" + name + "\": a bank name is 1 to " +
                      std::to_string(ZINDO_BANK_NAME_MAX) + " printable characters");
  }
  uint8_t* work = machine_.memory().ram(uint32_t{segment_} * 16 + ZINDO_WORK_OFFSET);
  // sizeof takes in the tag's closing zero, which fills the 6 bytes up to the name. The name
  // itself is copied without a terminator and relies on the zeros from write_header.
  std::copy_n(ZINDO_OWNER_TAG, sizeof ZINDO_OWNER_TAG, work);
  std::copy(name.begin(), name.end(), work + (ZINDO_BANK_NAME_OFFSET - ZINDO_WORK_OFFSET));
  for (int i = 0; i < HELD_SAMPLES; ++i) {
    int slot = FIRST_SLOT + i;
    // The four tones need 4 * 2048 = 8192 bytes; a smaller capacity makes the construction fail.
    if (samples_.append(slot, held_tone(i)) != SlotResult::OK) {
      throw ConfigError("held ZINDO bank \"" + name + "\" does not fit in a sample memory of " +
                        std::to_string(samples_.capacity_bytes()) + " bytes");
    }
    samples_.register_sample(slot, false);
  }
}

// Once a second: how often the count was raised in that second. The count is the
// benched program's, so it is read from memory and may have wrapped.
void Zindo::bench_second() {
  uint16_t count = read_word(ZINDO_BENCH_COUNT_OFFSET);
  // The cast keeps the difference right across a wrap: from 65530 to 5 it gives 11.
  write_word(ZINDO_BENCH_RESULT_OFFSET, uint16_t(count - bench_count_at_second_));
  bench_count_at_second_ = count;
  // Counted from the previous due time, not from the current one, so the seconds do not drift.
  next_bench_ns_ += NS_PER_S;
  machine_.clock().schedule_at(next_bench_ns_, [this] { bench_second(); });
}

uint16_t Zindo::read_word(uint16_t offset) const {
  return machine_.memory().read16(FarPtr{segment_, offset}.linear());
}

void Zindo::write_word(uint16_t offset, uint16_t value) {
  machine_.memory().write16(FarPtr{segment_, offset}.linear(), value);
}

std::string Zindo::read_text(uint16_t offset, size_t max_bytes) const {
  std::string text;
  for (size_t i = 0; i < max_bytes; ++i) {
    uint8_t c = machine_.memory().read8(FarPtr{segment_, uint16_t(offset + i)}.linear());
    if (c == 0) break;
    text.push_back(char(c));
  }
  return text;
}

}  // namespace machine::zindo
