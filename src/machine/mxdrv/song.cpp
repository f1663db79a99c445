#include "machine/mxdrv/song.h"

#include <algorithm>

#include "machine/core/sjis.h"
#include "machine/mxdrv/command.h"

namespace machine::mxdrv {

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t END_OF_TEXT = 0x1A;
constexpr int HEADER_WORDS_MAX = 1 + MAX_TRACKS;

uint16_t read_u16(std::span<const uint8_t> bytes, size_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); }

// The track count follows from where the first track data begins: the smallest offset
// in the header is the header's own length.
int count_tracks(std::span<const uint8_t> body) {
  size_t smallest = body.size();
  for (size_t word = 0; word < HEADER_WORDS_MAX && 2 * word < smallest; ++word) {
    if (2 * word + 2 > body.size()) return 0;
    smallest = std::min<size_t>(smallest, read_u16(body, 2 * word));
  }
  if (smallest < 2) return 0;
  size_t words = (smallest - 2) / 2;
  if (words >= MAX_TRACKS) return MAX_TRACKS;
  return words >= TRACKS_9 ? TRACKS_9 : 0;
}

// Walks a track's commands as they lie, up to its end or its loop jump: the track
// must end inside the data and ask only for voices the table holds.
bool track_is_playable(std::span<const uint8_t> body, uint16_t start, uint16_t voice_table, bool fm) {
  uint32_t at = start;
  while (true) {
    std::optional<Command> command = decode_command(body, at);
    if (!command) return false;
    if (command->ends_track() || command->is_loop()) return true;
    if (fm && command->op == CMD_VOICE && !find_voice(body, voice_table, command->operand[0])) return false;
    at = command->next();
  }
}

}  // namespace

bool Voice::is_carrier(int op) const {
  // Register-slot order M1, M2, C1, C2.
  static constexpr uint8_t CARRIERS[8] = {0x8, 0x8, 0x8, 0x8, 0xC, 0xE, 0xE, 0xF};
  static constexpr uint8_t OP_BIT[4] = {0x1, 0x2, 0x4, 0x8};
  return CARRIERS[connection()] & OP_BIT[op];
}

std::optional<uint8_t> SongBody::u8(int64_t at) const {
  if (!contains(at)) return std::nullopt;
  return bytes_[size_t(at)];
}

std::optional<uint16_t> SongBody::u16(int64_t at) const {
  if (!contains(at, 2)) return std::nullopt;
  return read_u16(bytes_, size_t(at));
}

bool SongBody::store8(int64_t at, uint8_t value) {
  if (!contains(at)) return false;
  bytes_[size_t(at)] = value;
  return true;
}

std::optional<Voice> find_voice(std::span<const uint8_t> body, uint16_t voice_table, uint8_t number) {
  for (size_t at = voice_table; at + VOICE_BYTES <= body.size(); at += VOICE_BYTES) {
    if (body[at] != number) continue;
    Voice voice;
    std::copy_n(body.begin() + ptrdiff_t(at), VOICE_BYTES, voice.bytes.begin());
    return voice;
  }
  return std::nullopt;
}

std::optional<SongLayout> parse_song(std::span<const uint8_t> file) {
  SongLayout song;
  size_t at = 0;
  bool title_full = false;
  while (at < file.size() && file[at] != CR && file[at] != LF && file[at] != END_OF_TEXT) {
    // A double-byte character is taken whole: its second byte is never a line end.
    size_t step = is_sjis_lead(file[at]) && at + 1 < file.size() && is_sjis_trail(file[at + 1]) ? 2 : 1;
    title_full = title_full || song.title.size() + step > TITLE_BYTES_MAX;
    if (!title_full) song.title.append(reinterpret_cast<const char*>(&file[at]), step);
    at += step;
  }
  while (at < file.size() && file[at] != END_OF_TEXT) ++at;
  if (at == file.size()) return std::nullopt;
  ++at;
  while (at < file.size() && file[at] != 0) song.pdx.push_back(char(file[at++]));
  if (at == file.size()) return std::nullopt;
  song.body_start = at + 1;
  std::span<const uint8_t> body = file.subspan(song.body_start);
  song.body_size = body.size();

  song.track_count = count_tracks(body);
  if (song.track_count == 0) return std::nullopt;
  song.voice_table = read_u16(body, 0);
  if (song.voice_table > body.size()) return std::nullopt;
  for (int t = 0; t < song.track_count; ++t) {
    uint16_t start = read_u16(body, 2 + 2 * size_t(t));
    if (start >= body.size()) return std::nullopt;
    if (!track_is_playable(body, start, song.voice_table, t < FM_TRACKS)) return std::nullopt;
    song.tracks[size_t(t)] = start;
  }
  return song;
}

}  // namespace machine::mxdrv
