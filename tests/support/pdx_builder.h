#pragma once
// Builds PDX sample banks in code for tests: the 96-entry table of big-endian offsets
// and lengths, then the samples' ADPCM bytes in entry order.

#include <string>
#include <vector>

namespace test_support {

// Entry k holds samples[k]; an empty string leaves the entry empty.
std::string make_pdx(const std::vector<std::string>& samples);

}  // namespace test_support
