// The PDX tool's kit files against arbitrary text. A fault of the text must come out
// as MmlError and nothing else; the first sound of a kit the tool accepts is
// synthesised, whatever its settings, and its start encoded into ADPCM that decodes to
// as many samples as went in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "mml/error.h"
#include "pdx/adpcm.h"
#include "pdx/kit.h"

namespace {

// Synthesis and above all encoding take far longer than parsing: the first sound of
// each input is synthesised, and its start encoded.
constexpr int SOUNDS_SYNTHESISED = 1;
constexpr size_t SAMPLES_ENCODED = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdx::Kit kit;
  try {
    kit = pdx::parse_kit(std::string_view(reinterpret_cast<const char*>(data), size), "drums.kit");
  } catch (const mml::MmlError&) {
    return 0;
  }
  int synthesised = 0;
  for (const std::optional<pdx::KitEntry>& entry : kit) {
    if (!entry) continue;
    if (synthesised++ == SOUNDS_SYNTHESISED) break;
    std::vector<int16_t> samples = pdx::synthesize(entry->kind, entry->params);
    std::span<const int16_t> start(samples.data(), std::min(samples.size(), SAMPLES_ENCODED));
    if (pdx::adpcm_codes(pdx::encode_adpcm(start)).size() < start.size()) std::abort();
  }
  return 0;
}
