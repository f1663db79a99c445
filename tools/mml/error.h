#pragma once
// A fault in an MML source: where it is and what is wrong. The compiler reports every
// fault of the text this way and never stops otherwise.

#include <stdexcept>
#include <string>

namespace mml {

struct Position {
  std::string file;
  int line = 1;    // 1-based
  int column = 1;  // 1-based, in characters (a UTF-8 sequence counts once)
};

class MmlError : public std::runtime_error {
 public:
  MmlError(const Position& at, const std::string& message)
      : std::runtime_error(at.file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                           message),
        at_(at),
        message_(message) {}

  const Position& at() const { return at_; }
  const std::string& message() const { return message_; }

 private:
  Position at_;
  std::string message_;
};

}  // namespace mml
