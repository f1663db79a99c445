// The digest the dump names songs and samples by, against the published test vectors.
#include <gtest/gtest.h>

#include <string>

#include "machine/core/sha1.h"

namespace machine {
namespace {

std::string digest(const std::string& text) {
  return sha1_hex({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(Sha1, MatchesTheStandardVectors) {
  EXPECT_EQ(digest(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(digest("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // 56 bytes: the length no longer fits the first block.
  EXPECT_EQ(digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(digest(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

}  // namespace
}  // namespace machine
