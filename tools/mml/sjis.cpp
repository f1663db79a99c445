/*
 * Converts through iconv in chunks of up to 256 bytes and stops at the first character that fails,
 * keeping what was converted before it.
 */
#include "mml/sjis.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace mml {

SjisResult utf8_to_sjis(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) throw std::runtime_error("this host's iconv has no CP932 (Shift-JIS) converter");
  SjisResult result;
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  while (in_left > 0) {
    char buffer[256];
    char* to = buffer;
    size_t to_left = sizeof buffer;
    size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    result.bytes.append(buffer, size_t(to - buffer));
    // E2BIG only means that the buffer is full; the next pass continues from where iconv left the
    // input pointer. On other errors that pointer stands at the offending character.
    if (done == size_t(-1) && errno != E2BIG) {
      result.bad_at = size_t(in - utf8.data());
      break;
    }
  }
  iconv_close(cd);
  return result;
}

}  // namespace mml
