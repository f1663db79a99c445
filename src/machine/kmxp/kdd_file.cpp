/*
 * Splits a KDD file at its first 1Ah. The text is a span into the caller's bytes, which must
 * outlive it; the song name is a copy.
 */
#include "machine/kmxp/kdd_file.h"

#include <algorithm>

namespace machine::kmxp {

KddFile parse_kdd(std::span<const uint8_t> bytes) {
  KddFile kdd;
  auto mark = std::find(bytes.begin(), bytes.end(), KDD_END_OF_TEXT);
  if (mark == bytes.end()) {
    kdd.result = KddResult::NO_END_OF_TEXT;
    return kdd;
  }
  kdd.text = bytes.subspan(0, size_t(mark - bytes.begin()));
  for (auto c = mark + 1; c != bytes.end() && kdd.song.size() < KDD_SONG_NAME_MAX; ++c) {
    // "TEST.MDX" gives "TEST"; bytes from 80h up are unsigned here and stay in the name.
    if (*c == '.' || *c <= ' ') break;
    kdd.song.push_back(char(*c));
  }
  if (kdd.song.empty()) kdd.result = KddResult::NO_SONG_NAME;
  return kdd;
}

}  // namespace machine::kmxp
