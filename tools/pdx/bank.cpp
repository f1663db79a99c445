/*
 * Encodes a kit's sounds and lays them out as a bank, filling the entry table while the data grows
 * behind it.
 */
#include "pdx/bank.h"

#include "pdx/adpcm.h"

namespace pdx {
namespace {

constexpr size_t ENTRY_BYTES = 8;

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

}  // namespace

std::vector<uint8_t> pdx_bytes(const BankData& entries) {
  std::vector<uint8_t> out(BANK_ENTRIES * ENTRY_BYTES, 0);
  for (size_t k = 0; k < BANK_ENTRIES; ++k) {
    if (entries[k].empty()) continue;
    // The size before the insert is where this entry's data starts; the first one present gets 96
    // x 8 = 768.
    put32(out, k * ENTRY_BYTES, uint32_t(out.size()));
    put32(out, k * ENTRY_BYTES + 4, uint32_t(entries[k].size()));
    out.insert(out.end(), entries[k].begin(), entries[k].end());
  }
  return out;
}

BankData encode_kit(const Kit& kit) {
  BankData data;
  for (size_t k = 0; k < BANK_ENTRIES; ++k) {
    if (kit[k]) data[k] = encode_adpcm(synthesize(kit[k]->kind, kit[k]->params));
  }
  return data;
}

}  // namespace pdx
