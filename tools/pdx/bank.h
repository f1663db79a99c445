#pragma once
// A PDX bank: 96 entries of a big-endian offset (from the start of the file) and
// length, then the ADPCM data of each entry in entry order. Empty entries are 0, 0.

#include <cstdint>
#include <vector>

#include "pdx/kit.h"

namespace pdx {

using BankData = std::array<std::vector<uint8_t>, BANK_ENTRIES>;

std::vector<uint8_t> pdx_bytes(const BankData& entries);

// Synthesises and encodes every sound of the kit.
BankData encode_kit(const Kit& kit);

}  // namespace pdx
