#pragma once
// A KDD file: a text to show while the song plays, ended by the end-of-text mark 1Ah,
// then the base name of the song (NAME for NAME.MDX). Whatever follows the name is
// the player's own and is not read.

#include <cstdint>
#include <span>
#include <string>

namespace machine::kmxp {

constexpr uint8_t KDD_END_OF_TEXT = 0x1A;
constexpr size_t KDD_SONG_NAME_MAX = 8;

enum class KddResult {
  OK,
  NO_END_OF_TEXT,  // no 1Ah anywhere in the file
  NO_SONG_NAME,    // nothing names a song after the 1Ah
};

struct KddFile {
  KddResult result = KddResult::OK;
  std::span<const uint8_t> text;  // the bytes before the 1Ah
  std::string song;               // the base name, at most 8 bytes
};

// The name ends at ".", at NUL, at a control character or a space (none of which a
// DOS file name holds), or after 8 bytes.
KddFile parse_kdd(std::span<const uint8_t> bytes);

}  // namespace machine::kmxp
