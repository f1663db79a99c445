/*
 * Converts text between CP932 and UTF-8 through iconv. Both directions pass the input through a
 * 256-byte buffer until none is left, but they differ on a bad byte: towards UTF-8 it becomes a
 * replacement mark and the rest goes on, towards CP932 the whole text is refused. Each direction
 * keeps one converter per thread, opened on its first call and reused.
 */
#include "machine/core/sjis.h"

#include <cerrno>
#include <iconv.h>

namespace machine {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != INVALID) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The whole text or nothing: none when a byte has no character in the other code.
  std::optional<std::string> convert_exact(std::string_view text) {
    if (cd_ == INVALID) return std::nullopt;
    // Back to the initial state: an earlier text may have stopped half-way with an error.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    std::string out;
    char buffer[256];
    while (in_left > 0) {
      char* to = buffer;
      size_t to_left = sizeof buffer;
      size_t result = iconv(cd_, &in, &in_left, &to, &to_left);
      out.append(buffer, size_t(to - buffer));
      // E2BIG only means the buffer is full; the next round goes on from where `in` now stands.
      if (result == size_t(-1) && errno != E2BIG) return std::nullopt;
    }
    return out;
  }

  std::string convert(std::string_view sjis) {
    std::string out;
    if (cd_ == INVALID) {
      for (char c : sjis) out += (uint8_t(c) < 0x80) ? std::string(1, c) : std::string(REPLACEMENT);
      return out;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(sjis.data());
    size_t in_left = sjis.size();
    char buffer[256];
    while (in_left > 0) {
      char* to = buffer;
      size_t to_left = sizeof buffer;
      size_t result = iconv(cd_, &in, &in_left, &to, &to_left);
      out.append(buffer, size_t(to - buffer));
      if (result != size_t(-1) || errno == E2BIG) continue;
      // EILSEQ (no such character) or EINVAL (cut off at the end): one byte is lost.
      out += REPLACEMENT;
      // iconv leaves `in` at the bad byte, so without this step the loop would meet it for ever.
      ++in;
      --in_left;
    }
    return out;
  }

 private:
  static inline const iconv_t INVALID = iconv_t(-1);
  iconv_t cd_;
};

}  // namespace

std::string sjis_to_utf8(std::string_view sjis) {
  thread_local Converter converter("UTF-8", "CP932");
  return converter.convert(sjis);
}

std::optional<std::string> utf8_to_sjis(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  return converter.convert_exact(utf8);
}

}  // namespace machine
