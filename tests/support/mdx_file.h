#pragma once
// Reads an MDX file's parts back for tests: title, bank name, the tracks' bytes and
// the voice table, found through the body's offsets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct MdxFile {
  std::string title;
  std::string pdx_name;
  size_t body = 0;  // file offset of the body
  std::vector<std::vector<uint8_t>> tracks;
  std::vector<uint8_t> voices;
};

// Tracks run from their offset to the next offset in the file (or the voice table).
inline std::optional<MdxFile> read_mdx(const std::vector<uint8_t>& bytes) {
  MdxFile mdx;
  size_t i = 0;
  while (i < bytes.size() && bytes[i] != 0x0D) mdx.title += char(bytes[i++]);
  if (i + 3 > bytes.size() || bytes[i + 1] != 0x0A || bytes[i + 2] != 0x1A) return std::nullopt;
  i += 3;
  while (i < bytes.size() && bytes[i] != 0) mdx.pdx_name += char(bytes[i++]);
  if (i >= bytes.size()) return std::nullopt;
  mdx.body = i + 1;
  auto word = [&](size_t at) -> std::optional<size_t> {
    if (mdx.body + at + 2 > bytes.size()) return std::nullopt;
    return size_t(bytes[mdx.body + at] << 8 | bytes[mdx.body + at + 1]);
  };
  auto first = word(2);
  auto voices = word(0);
  if (!first || !voices || *first < 4) return std::nullopt;
  size_t count = (*first - 2) / 2;
  std::vector<size_t> starts;
  for (size_t t = 0; t < count; ++t) {
    auto at = word(2 + 2 * t);
    if (!at) return std::nullopt;
    starts.push_back(*at);
  }
  starts.push_back(*voices);
  for (size_t t = 0; t < count; ++t) {
    if (starts[t + 1] < starts[t] || mdx.body + starts[t + 1] > bytes.size()) return std::nullopt;
    mdx.tracks.emplace_back(bytes.begin() + ptrdiff_t(mdx.body + starts[t]),
                            bytes.begin() + ptrdiff_t(mdx.body + starts[t + 1]));
  }
  mdx.voices.assign(bytes.begin() + ptrdiff_t(mdx.body + *voices), bytes.end());
  return mdx;
}

}  // namespace test_support
