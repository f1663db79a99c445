#pragma once
// An MDX song as MXDRV finds it in its song buffer (integers big-endian):
//
//   title        Shift-JIS, ended by CR LF 1Ah (taken up to the first CR or LF)
//   bank name    the PDX file, ended by NUL (a lone NUL: no bank)
//   body +0      u16 offset of the voice table
//   body +2      u16 offset of each track: 9 (A-H, P) or 16 (A-H, P-W)
//   voices       27-byte records, found by their first byte (the voice number)
//
// Every offset is relative to the body, which may start at an odd place. The load
// refuses what cannot be played; everything later reads through bounds checks, since
// the song's bytes are the song's to choose.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace machine::mxdrv {

constexpr int MAX_TRACKS = 16;
constexpr int FM_TRACKS = 8;
constexpr int TRACKS_9 = 9;
constexpr size_t VOICE_BYTES = 27;
// The longest title kept; the rest of a longer one is dropped at a character's end.
constexpr size_t TITLE_BYTES_MAX = 254;

// Bytes 3-26 come in four groups of four, one byte per operator in register-slot order
// M1, M2, C1, C2.
struct Voice {
  std::array<uint8_t, VOICE_BYTES> bytes{};

  uint8_t number() const { return bytes[0]; }
  uint8_t feedback_connection() const { return bytes[1] & 0x3F; }
  uint8_t connection() const { return bytes[1] & 0x07; }
  uint8_t slot_mask() const { return bytes[2] & 0x0F; }
  uint8_t dt1_mul(int op) const { return bytes[3 + op]; }
  uint8_t total_level(int op) const { return bytes[7 + op] & 0x7F; }
  uint8_t ks_ar(int op) const { return bytes[11 + op]; }
  uint8_t ams_d1r(int op) const { return bytes[15 + op]; }
  uint8_t dt2_d2r(int op) const { return bytes[19 + op]; }
  uint8_t d1l_rr(int op) const { return bytes[23 + op]; }
  // Whether operator `op` (register-slot order) is a carrier of the connection.
  bool is_carrier(int op) const;
};

// A view of the song body with checked reads: a read past the end gives nothing.
class SongBody {
 public:
  SongBody() = default;
  explicit SongBody(std::span<uint8_t> bytes) : bytes_(bytes) {}

  size_t size() const { return bytes_.size(); }
  bool contains(int64_t at, size_t count = 1) const { return at >= 0 && uint64_t(at) + count <= bytes_.size(); }
  std::optional<uint8_t> u8(int64_t at) const;
  std::optional<uint16_t> u16(int64_t at) const;
  // The driver's own counter bytes inside the song (repeats).
  bool store8(int64_t at, uint8_t value);
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::span<uint8_t> bytes_;
};

// Where the parts of a song lie, as the load found them.
struct SongLayout {
  std::string title;  // Shift-JIS, without the line end, at most TITLE_BYTES_MAX
  std::string pdx;    // the bank's name as the song gives it; empty: none
  size_t body_start = 0;
  size_t body_size = 0;
  uint16_t voice_table = 0;
  int track_count = 0;
  std::array<uint16_t, MAX_TRACKS> tracks{};
};

// Nothing when the bytes are not a song this driver can play: no title end, no bank
// name end, a header that is neither 9 nor 16 tracks, an offset past the end, a track
// that runs off the end, or an FM track asking for a voice the table does not hold.
std::optional<SongLayout> parse_song(std::span<const uint8_t> file);

std::optional<Voice> find_voice(std::span<const uint8_t> body, uint16_t voice_table, uint8_t number);

}  // namespace machine::mxdrv
