// ZINDO's section of the machine's state dump.
#include <cstdio>

#include "machine/core/sha1.h"
#include "machine/zindo/zindo.h"

namespace machine::zindo {

namespace {

// The work area holds whatever a program wrote there: bytes outside printable ASCII
// are shown as \xNN so the dump stays valid UTF-8.
std::string printable(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    auto byte = uint8_t(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text.push_back(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

nlohmann::json pair_json(BytePair pair) { return nlohmann::json::array({pair.high, pair.low}); }

}  // namespace

nlohmann::json Zindo::state_json() const {
  nlohmann::json slots = nlohmann::json::array();
  for (int slot = FIRST_SLOT; slot < FIRST_SLOT + SLOT_COUNT; ++slot) {
    const Sample& sample = *samples_.sample(slot);
    if (sample.data.empty()) continue;
    slots.push_back({{"slot", slot},
                     {"bytes", sample.data.size()},
                     {"bits", sample.bits},
                     {"registered", sample.registered},
                     {"sha1", sha1_hex(sample.data)},
                     {"plays", sample.plays}});
  }
  return {{"resident", true},
          {"version", version_},
          {"tag", printable(read_text(ZINDO_WORK_OFFSET, sizeof ZINDO_OWNER_TAG))},
          {"bank_name", printable(read_text(ZINDO_BANK_NAME_OFFSET, ZINDO_BANK_NAME_MAX + 1))},
          {"volume", pair_json(volume_)},
          {"state", pair_json(state_)},
          {"switches", pair_json(switches_)},
          {"effect", pair_json(effect_)},
          {"clears", clears_},
          {"bench_count", read_word(ZINDO_BENCH_COUNT_OFFSET)},
          {"bench_result", read_word(ZINDO_BENCH_RESULT_OFFSET)},
          {"used_bytes", samples_.used_bytes()},
          {"slots", slots}};
}

}  // namespace machine::zindo
