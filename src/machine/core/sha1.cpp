/*
 * Computes the SHA-1 digest of a byte span as 40 lowercase hex digits. Bytes gather in a 64-byte
 * block, and each full block is mixed into the five words of `h_`. finish() pads through the same
 * update(), which changes the state, so one object serves for one digest.
 */
#include "machine/core/sha1.h"

#include <array>
#include <bit>
#include <cstdio>

namespace machine {

namespace {

class Sha1 {
 public:
  void update(std::span<const uint8_t> data) {
    for (uint8_t byte : data) {
      block_[block_used_++] = byte;
      if (block_used_ == block_.size()) compress();
    }
    length_bytes_ += data.size();
  }

  std::array<uint8_t, 20> finish() {
    // Taken before the padding, since update() counts padding bytes too.
    uint64_t length_bits = length_bytes_ * 8;
    static constexpr uint8_t PAD = 0x80;
    static constexpr uint8_t ZERO = 0;
    // The marker and zeros leave 8 bytes of the block for the length: after 3 bytes of data, 80h
    // and 52 zeros. With 56 or more bytes already in the block, the zeros run on into a further
    // one.
    update({&PAD, 1});
    while (block_used_ != 56) update({&ZERO, 1});
    std::array<uint8_t, 8> length{};
    for (int i = 0; i < 8; ++i) length[size_t(i)] = uint8_t(length_bits >> (56 - 8 * i));
    // Fills the block exactly, so the last compress() has run before `h_` is read.
    update(length);
    std::array<uint8_t, 20> digest{};
    for (size_t i = 0; i < 20; ++i) digest[i] = uint8_t(h_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
  }

 private:
  void compress() {
    std::array<uint32_t, 80> w{};
    for (size_t i = 0; i < 16; ++i)
      w[i] = uint32_t(block_[4 * i]) << 24 | uint32_t(block_[4 * i + 1]) << 16 | uint32_t(block_[4 * i + 2]) << 8 |
             uint32_t(block_[4 * i + 3]);
    for (size_t i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (size_t i = 0; i < 80; ++i) {
      uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = std::rotl(b, 30);
      b = a;
      a = t;
    }
    // Added to the old state, so that each block's result depends on the blocks before it.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    block_used_ = 0;
  }

  std::array<uint32_t, 5> h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::array<uint8_t, 64> block_{};
  size_t block_used_ = 0;
  uint64_t length_bytes_ = 0;
};

}  // namespace

std::string sha1_hex(std::span<const uint8_t> data) {
  Sha1 sha;
  sha.update(data);
  std::string hex;
  for (uint8_t byte : sha.finish()) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

}  // namespace machine
