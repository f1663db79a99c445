#include "display/sjis.h"

namespace display {

constexpr int UPPER_MAX_CHARACTERS = 256;

bool is_sjis_lead(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

void sjis_upper(char* text) {
  char* p = text;
  for (int count = 0; count < UPPER_MAX_CHARACTERS && *p != '\0'; ++count) {
    const uint8_t c = uint8_t(*p);
    if (is_sjis_lead(c)) {
      // A lead byte right before the NUL has no trail byte: the NUL ends the text.
      p += p[1] != '\0' ? 2 : 1;
    } else {
      if (c >= 'a' && c <= 'z') *p = char(c - 0x20);
      ++p;
    }
  }
  *p = '\0';
}

}  // namespace display
