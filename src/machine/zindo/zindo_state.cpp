// ZINDO's section of the machine's state dump.
#include "machine/core/sha1.h"
#include "machine/core/sjis.h"
#include "machine/zindo/zindo.h"

namespace machine::zindo {

namespace {

// Gives the two halves as numbers, high first: high 1 and low 0 become [1, 0].
nlohmann::json pair_json(BytePair pair) { return nlohmann::json::array({pair.high, pair.low}); }

}  // namespace

// Gathers the filled slots first, then sets them beside the driver's own values in one object.
// Empty slots are skipped, so an entry's place in the array says nothing about its slot; the
// "slot" field carries the number.
nlohmann::json Zindo::state_json() const {
  nlohmann::json slots = nlohmann::json::array();
  for (int slot = FIRST_SLOT; slot < FIRST_SLOT + SLOT_COUNT; ++slot) {
    // The pointer is used without a null test, which ties the loop to the range from FIRST_SLOT up
    // to FIRST_SLOT + SLOT_COUNT - 1.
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
          {"tag", sjis_to_utf8(read_text(ZINDO_WORK_OFFSET, sizeof ZINDO_OWNER_TAG))},
          {"bank_name", sjis_to_utf8(read_text(ZINDO_BANK_NAME_OFFSET, ZINDO_BANK_NAME_MAX + 1))},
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
