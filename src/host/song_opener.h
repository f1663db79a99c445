#pragma once
// Opens a song on the selector's list as a person would: once the selector first waits
// for a key, the host reads the list the selector has built (its own data, as it holds
// it) and types the cursor keys that bring the cursor to the song's entry, then RETURN,
// one key each time the selector is ready for the next. The selector itself then loads
// the song (and for a KDD file runs KMXP) as on any RETURN.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace host {

class SongOpener {
 public:
  // `dos_name` is the entry's name on the list ("CASTLE~1.MDX"), `shown` the song as
  // the user named it. `opened` runs once the selector (or the program it ran for the
  // song) waits for a key after the RETURN.
  SongOpener(machine::Machine& machine, std::string dos_name, std::string shown, std::function<void()> opened);
  ~SongOpener();
  SongOpener(const SongOpener&) = delete;
  SongOpener& operator=(const SongOpener&) = delete;

  // Why the song could not be opened (it is not on the list); the run was stopped then.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  void on_wait();
  // The keys to the entry and RETURN, or a failure when the list does not hold it.
  void plan_keys();
  void press_next();

  machine::Machine& machine_;
  std::string dos_name_;
  std::string shown_;
  std::function<void()> opened_;
  std::optional<std::vector<uint8_t>> keys_;  // none until the list has been read
  size_t next_ = 0;
  bool key_pending_ = false;  // pressed, not yet in the buffer
  bool done_ = false;
  std::optional<std::string> failure_;
};

}  // namespace host
