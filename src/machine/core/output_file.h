#pragma once
// A file the run writes for the user (a screenshot, a dump, the sound). It is made as a
// temporary file of its own beside the target and renamed over the target only once
// it is complete and on the disk, so a write that fails (a full disk, a size limit)
// leaves whatever was there before untouched and only our temporary file is removed.
//
// A target that exists and is not a regular file (a terminal, a pipe, /dev/null, a
// device) is written in place: a name like that is not ours to replace; so is standard
// output named as /dev/stdout (or /dev/fd/N), through the descriptor the process has.
// A symbolic link to a regular file is followed, so the file it points at is replaced
// and the link stays.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace machine {

// A file that could not be written; the message names it and says why, in one line.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  // Opens the temporary file (or the target in place). Throws OutputError.
  explicit OutputFile(std::string path);
  // Without commit(): our temporary file is removed and the target left as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends, all or an OutputError.
  void write(std::span<const uint8_t> bytes);
  // Writes over what was written at `offset` (a header brought up to date). Only where
  // seekable().
  void write_at(uint64_t offset, std::span<const uint8_t> bytes);
  // A target written in place may be a stream (a pipe, a terminal) that cannot go back.
  bool seekable() const { return seekable_; }

  // Puts the complete file in place: synced to the disk, then renamed over the
  // target. Throws OutputError (and the target stays as it was).
  void commit();

  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(const std::string& why);
  void discard();
  void in_place();

  std::string path_;    // as the user gave it, for messages
  std::string target_;  // where the finished file goes
  std::string temp_;    // our temporary file; empty when written in place
  int fd_ = -1;
  bool seekable_ = true;
  uint64_t start_ = 0;  // where a target written in place began
};

// The whole file at once.
void write_output_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace machine
