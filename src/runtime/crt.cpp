/*
 * Splits the command tail at spaces and tabs, stopping at a carriage return, calls main with the
 * words and ends the process with its result.
 */
#include "runtime/crt.h"

#include <string>
#include <vector>

#include "runtime/dos.h"

namespace runtime {

void crt_start(MainFunction main, const char* program_name) {
  std::string tail = dos::command_tail();
  std::vector<std::string> words{program_name};
  size_t at = 0;
  while (at < tail.size()) {
    while (at < tail.size() && (tail[at] == ' ' || tail[at] == '\t')) ++at;
    size_t end = at;
    while (end < tail.size() && tail[end] != ' ' && tail[end] != '\t' && tail[end] != '\r') ++end;
    if (end > at) words.push_back(tail.substr(at, end - at));
    at = end;
    if (at < tail.size() && tail[at] == '\r') break;
  }
  std::vector<char*> argv;
  // argv points into the strings themselves, so words must not change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int result = main(int(words.size()), argv.data());
  // Only the low byte survives: a result of 256 exits with 0.
  dos::exit(uint8_t(result));
}

}  // namespace runtime
