#pragma once
// Shift-JIS: a lead byte 81h-9Fh or E0h-FCh and the byte after it form one double-byte
// character; every other byte is a character of its own.

#include <cstdint>

namespace display {

bool is_sjis_lead(uint8_t byte);

// a-z to A-Z in place, double-byte characters unchanged (their trail bytes too). At
// most 256 characters are kept: a longer text is cut behind the 256th with a NUL.
void sjis_upper(char* text);

}  // namespace display
