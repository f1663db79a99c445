/*
 * Lays out the body first, so that each offset is simply its size at that moment, then puts the
 * title and bank name in front.
 */
#include "mml/mdx_layout.h"

namespace mml {

std::optional<std::vector<uint8_t>> mdx_bytes(const MdxParts& parts) {
  // Slot 0 is for the voices, the next ones for the tracks. Nine tracks take 20 bytes, so the
  // first starts at 0014h.
  std::vector<uint8_t> body(2 + 2 * parts.tracks.size());
  auto offset = [&body](size_t slot) {
    if (body.size() > 0xFFFF) return false;
    body[slot] = uint8_t(body.size() >> 8);
    body[slot + 1] = uint8_t(body.size());
    return true;
  };
  for (size_t t = 0; t < parts.tracks.size(); ++t) {
    if (!offset(2 + 2 * t)) return std::nullopt;
    body.insert(body.end(), parts.tracks[t].begin(), parts.tracks[t].end());
  }
  if (!offset(0)) return std::nullopt;
  for (const Voice& voice : parts.voices) {
    auto record = voice_record(voice);
    body.insert(body.end(), record.begin(), record.end());
  }
  std::vector<uint8_t> mdx(parts.title.begin(), parts.title.end());
  mdx.insert(mdx.end(), {0x0D, 0x0A, 0x1A});
  mdx.insert(mdx.end(), parts.pdx_name.begin(), parts.pdx_name.end());
  mdx.push_back(0);
  mdx.insert(mdx.end(), body.begin(), body.end());
  return mdx;
}

}  // namespace mml
