// The driver's section of the machine's state dump.
#include <cstdio>
#include <string_view>

#include "machine/core/sjis.h"
#include "machine/mxdrv/mxdrv.h"

namespace machine::mxdrv {

namespace {

nlohmann::json byte_array(const uint8_t* bytes, size_t count) {
  // Made an array explicitly, so that a count of 0 gives [] and not null.
  nlohmann::json array = nlohmann::json::array();
  for (size_t i = 0; i < count; ++i) array.push_back(bytes[i]);
  return array;
}

// Text in the driver's memory up to the first of `ends`, at most `limit` bytes.
std::string text_at(const uint8_t* bytes, size_t limit, std::string_view ends) {
  std::string text;
  // The limit is tested first, so text without an end mark stops there and no byte past the buffer
  // is read.
  for (size_t i = 0; i < limit && ends.find(char(bytes[i])) == std::string_view::npos; ++i)
    text.push_back(char(bytes[i]));
  return text;
}

}  // namespace

std::string Mxdrv::title_sjis() const {
  // Either CR or LF ends the title, whichever comes first.
  return text_at(at(TITLE_OFFSET), TITLE_BUFFER_BYTES, std::string_view("\r\n", 2));
}

nlohmann::json Mxdrv::state_json() const {
  nlohmann::json dump;
  dump["resident"] = true;
  dump["version"] = version_;
  dump["loaded"] = song_ ? nlohmann::json{{"bytes", song_bytes_}, {"sha1", song_sha1_}} : nlohmann::json(nullptr);
  dump["loads"] = loads_.items();
  dump["load_count"] = loads_.count();
  // Converted because the JSON library requires strings in UTF-8 when it serializes them.
  dump["title"] = sjis_to_utf8(title_sjis());
  // The explicit length of 1 matters: a view made from the literal alone would be empty, no byte
  // would match, and the name would run on through all 64 bytes.
  dump["pdx"] = sjis_to_utf8(text_at(at(PDX_OFFSET), PDX_BUFFER_BYTES, std::string_view("\0", 1)));
  dump["playing"] = sequencer_.playing();
  // The cast brings back the sign: FFFEh is dumped as -2.
  dump["tempo_word"] = int16_t(work16(WORK_TEMPO));
  dump["timer_b"] = timer_b();
  dump["work"] = byte_array(at(WORK_OFFSET), WORK_BYTES);
  dump["assignment"] = devices_.assignment();
  dump["base_assignment"] = devices_.base();
  dump["block"] = byte_array(at(BLOCK_OFFSET), BLOCK_BYTES);
  dump["loop_count"] = sequencer_.loop_count();
  dump["ended"] = sequencer_.ended();
  dump["fading"] = sequencer_.fading();
  dump["hook_owner"] = hook_.driver_owned() ? "driver" : "program";
  dump["hook_suspended"] = hook_.suspended();
  // An explicit object, so that a driver not yet called dumps {} here.
  nlohmann::json calls = nlohmann::json::object();
  for (auto [function, count] : calls_) {
    // Two hex digits and the NUL; the key is a byte, so it always fits.
    char name[3];
    std::snprintf(name, sizeof name, "%02X", function);
    calls[name] = count;
  }
  dump["calls"] = calls;
  return dump;
}

}  // namespace machine::mxdrv
