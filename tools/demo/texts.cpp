/*
 * Turns the KDD and MDV source texts into the bytes of their files and hands back the songs they
 * name, so that the caller can check that those songs exist. Both read through mml::Reader, which
 * tracks the position, and report a fault as an error at that place. Song names go through one
 * shared check, which the library also uses for its file names.
 */
#include "demo/texts.h"

#include "mml/reader.h"
#include "mml/sjis.h"

namespace demo {
namespace {

constexpr size_t BASE_NAME_MAX = 8;
constexpr int PARTS = 8;
constexpr int DEVICE_MAX = 31;

std::string name_token(mml::Reader& in) {
  std::string name;
  while (!in.at_end() && in.peek() != ' ' && in.peek() != '\t' && in.peek() != '\n' && in.peek() != '\r' &&
         in.peek() != ';') {
    name += in.next();
  }
  return name;
}

// The position is taken before the name is read, so a fault points at its start. An empty token
// fails the check too.
std::string song_name(mml::Reader& in) {
  mml::Position at = in.position();
  std::string name = name_token(in);
  if (!is_base_name(name)) mml::Reader::fail_at(at, "a song name is 1-8 of A-Z, 0-9, _ and - (the MDX file's base name)");
  return name;
}

}  // namespace

bool is_base_name(std::string_view name) {
  if (name.empty() || name.size() > BASE_NAME_MAX) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

// The result is the text in Shift-JIS, 1Ah, the song name and a zero. "#song ARCADE", a line end
// and "Hi" give Hi, 1A, ARCADE, 00.
std::vector<uint8_t> kdd_bytes(std::string_view source, const std::string& file_name, std::string& song) {
  mml::Reader in(source, file_name);
  if (!in.take("#song")) in.fail("a KDD source starts with #song NAME");
  in.skip_blanks();
  song = song_name(in);
  in.skip_blanks();
  if (!in.at_end() && !in.take('\n')) in.fail("unexpected text after the song name");

  mml::Position text_at = in.position();
  std::string text;
  while (!in.at_end()) {
    char c = in.next();
    if (c == '\n') {
      text += "\r\n";
    } else if (c != '\r') {
      // 1Ah inside the text would cut it short and make the rest read as the song name.
      if (c == 0x1A) mml::Reader::fail_at(text_at, "the text cannot hold the byte 1Ah, which ends it");
      text += c;
    }
  }
  mml::SjisResult sjis = mml::utf8_to_sjis(text);
  if (sjis.bad_at) mml::Reader::fail_at(text_at, "the text holds a character with no Shift-JIS form");
  std::vector<uint8_t> out(sjis.bytes.begin(), sjis.bytes.end());
  out.push_back(0x1A);
  out.insert(out.end(), song.begin(), song.end());
  out.push_back(0);
  return out;
}

std::vector<uint8_t> mdv_bytes(std::string_view source, const std::string& file_name,
                               std::vector<std::string>& songs) {
  mml::Reader in(source, file_name);
  std::vector<uint8_t> out;
  for (;;) {
    in.skip_blank_lines();
    if (in.at_end()) return out;
    // A starred record names no song, so nothing is added to songs and the name field is a star
    // and blanks.
    std::string name = "* ";
    if (!in.take('*')) {
      name = song_name(in);
      songs.push_back(name);
    }
    // Pads to eight bytes and never cuts, since song_name refuses longer names. With eight
    // devices, a record is always 16 bytes.
    name.resize(BASE_NAME_MAX, ' ');
    out.insert(out.end(), name.begin(), name.end());
    for (int part = 0; part < PARTS; ++part) {
      in.skip_blanks();
      if (in.at_end() || in.peek() == '\n') in.fail("a record gives a device for each of the parts A-H");
      out.push_back(uint8_t(in.number_in("a device number", 0, DEVICE_MAX)));
    }
    in.skip_blanks();
    // A ninth device is refused here; the last record may end without a line break.
    if (!in.at_end() && !in.take('\n')) in.fail("a record has eight devices (A-H)");
  }
}

}  // namespace demo
