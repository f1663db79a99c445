/*
 * Walks a source byte by byte while keeping line and column in step. Only next moves the cursor;
 * the other methods go through it, which is what keeps fault positions right.
 */
#include "mml/reader.h"

namespace mml {

Reader::Reader(std::string_view text, std::string file_name) : text_(text) { at_.file = std::move(file_name); }

char Reader::next() {
  if (at_end()) return '\0';
  char c = text_[pos_++];
  if (c == '\n') {
    ++at_.line;
    at_.column = 1;
  } else if ((uint8_t(c) & 0xC0) != 0x80) {
    // Continuation bytes of a UTF-8 sequence do not count, so a column is a character.
    ++at_.column;
  }
  return c;
}

bool Reader::take(char c) {
  if (at_end() || peek() != c) return false;
  next();
  return true;
}

bool Reader::take(std::string_view word) {
  // Nothing is consumed on a mismatch, so callers can try words in turn. What follows the word is
  // not looked at.
  if (text_.substr(pos_, word.size()) != word) return false;
  for (size_t i = 0; i < word.size(); ++i) next();
  return true;
}

void Reader::skip_blanks() {
  for (;;) {
    char c = peek();
    if (c == ' ' || c == '\t' || c == '\r') {
      next();
    } else if (c == ';') {
      skip_to_line_end();
    } else {
      return;
    }
  }
}

void Reader::skip_blank_lines() {
  for (;;) {
    skip_blanks();
    if (!take('\n')) return;
  }
}

void Reader::skip_to_line_end() {
  while (!at_end() && peek() != '\n') next();
}

bool Reader::at_digit() const { return peek() >= '0' && peek() <= '9'; }

int64_t Reader::number(const char* what) {
  if (!at_digit()) fail(std::string("expected a number for ") + what);
  Position start = at_;
  int64_t value = 0;
  int digits = 0;
  while (at_digit()) {
    // Leading zeros count as digits too. The limit keeps the value below 10^9, so it also fits an
    // int.
    if (++digits > 9) fail_at(start, std::string("the number for ") + what + " is too large");
    value = value * 10 + (next() - '0');
  }
  return value;
}

int64_t Reader::signed_number(const char* what) {
  // A plus sign is accepted as well. The digits must follow the sign directly.
  bool negative = take('-');
  if (!negative) take('+');
  int64_t value = number(what);
  return negative ? -value : value;
}

int Reader::number_in(const char* what, int64_t lo, int64_t hi) {
  // Saved before reading, so that a range fault points at the start of the number and not behind
  // it.
  Position at = at_;
  int64_t value = number(what);
  if (value < lo || value > hi) {
    fail_at(at, std::string(what) + " must be " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                    std::to_string(value));
  }
  return int(value);
}

int Reader::signed_number_in(const char* what, int64_t lo, int64_t hi) {
  Position at = at_;
  int64_t value = signed_number(what);
  if (value < lo || value > hi) {
    fail_at(at, std::string(what) + " must be " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                    std::to_string(value));
  }
  return int(value);
}

std::string Reader::quoted(const char* what) {
  if (!take('"')) fail(std::string("expected \"...\" for ") + what);
  std::string out;
  for (;;) {
    // A string must close on its own line. There are no escapes, so a quote cannot be part of the
    // text, while a ';' inside is ordinary text.
    if (at_end() || peek() == '\n') fail(std::string("the text for ") + what + " has no closing \"");
    char c = next();
    if (c == '"') return out;
    out += c;
  }
}

}  // namespace mml
