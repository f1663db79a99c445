#pragma once
// A cursor over one MML source text that knows its line and column, reads the small
// tokens every part of the language shares (numbers, quoted strings, separators) and
// throws MmlError at the place of a fault.

#include <cstdint>
#include <string>
#include <string_view>

#include "mml/error.h"

namespace mml {

class Reader {
 public:
  Reader(std::string_view text, std::string file_name);

  bool at_end() const { return pos_ >= text_.size(); }
  // The next byte, or 0 at the end.
  char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  char next();
  bool take(char c);
  bool take(std::string_view word);
  Position position() const { return at_; }
  bool at_line_start() const { return at_.column == 1; }

  // Spaces, tabs, CR and ';' comments up to (not past) the end of the line.
  void skip_blanks();
  // Blanks and line ends.
  void skip_blank_lines();
  void skip_to_line_end();

  bool at_digit() const;
  // An unsigned decimal number of at most 9 digits.
  int64_t number(const char* what);
  // A number with an optional '-' sign.
  int64_t signed_number(const char* what);
  // number() checked against lo..hi; the message names what it is.
  int number_in(const char* what, int64_t lo, int64_t hi);
  int signed_number_in(const char* what, int64_t lo, int64_t hi);
  // A "..." string on one line; the bytes between the quotes.
  std::string quoted(const char* what);

  [[noreturn]] void fail(const std::string& message) const { throw MmlError(at_, message); }
  [[noreturn]] static void fail_at(const Position& at, const std::string& message) { throw MmlError(at, message); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  Position at_;
};

}  // namespace mml
