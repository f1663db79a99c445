/*
 * Lays out a sample bank in memory, with offsets counted from the start of the file, so the first
 * stored sample is at 768.
 */
#include "support/pdx_builder.h"

#include <cstdint>

namespace test_support {

std::string make_pdx(const std::vector<std::string>& samples) {
  std::string table(96 * 8, '\0');
  std::string data;
  for (size_t k = 0; k < samples.size(); ++k) {
    // A skipped entry keeps its zero offset and length.
    if (samples[k].empty()) continue;
    const uint32_t offset = uint32_t(table.size() + data.size());
    const uint32_t length = uint32_t(samples[k].size());
    for (int b = 0; b < 4; ++b) {
      table[8 * k + size_t(b)] = char(offset >> (24 - 8 * b));
      table[8 * k + 4 + size_t(b)] = char(length >> (24 - 8 * b));
    }
    data += samples[k];
  }
  return table + data;
}

}  // namespace test_support
