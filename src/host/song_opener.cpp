#include "host/song_opener.h"

#include <cstring>

#include "filelist/file_list.h"
#include "host/list_keys.h"
#include "machine/pc98/keyboard.h"

namespace host {

SongOpener::SongOpener(machine::Machine& machine, std::string dos_name, std::string shown, std::function<void()> opened)
    : machine_(machine), dos_name_(std::move(dos_name)), shown_(std::move(shown)), opened_(std::move(opened)) {
  machine_.keyboard().set_wait_listener([this] { on_wait(); });
}

SongOpener::~SongOpener() { machine_.keyboard().set_wait_listener({}); }

void SongOpener::on_wait() {
  if (done_ || key_pending_) return;
  if (!keys_) {
    plan_keys();
    if (failure_) return;
  }
  if (next_ < keys_->size()) return press_next();
  // The RETURN has been taken and the song's load is over: the selector is ready again.
  done_ = true;
  opened_();
}

void SongOpener::plan_keys() {
  const filelist::FileList& list = filelist::file_list;
  for (uint16_t index = 0; index < list.count; ++index) {
    const filelist::FileEntry& entry = list.entries[index];
    if (!(entry.flags & filelist::KIND_SONG) || std::strncmp(entry.name, dos_name_.c_str(), sizeof entry.name) != 0)
      continue;
    keys_ = keys_to_entry(list.page_start, list.cursor, index);
    keys_->push_back(machine::pc98::SCAN_RETURN);
    return;
  }
  std::string why = list.count >= filelist::FILE_LIST_ENTRIES
                        ? "; its folder holds more than the " + std::to_string(filelist::FILE_LIST_ENTRIES) +
                              " entries the list takes"
                        : "";
  failure_ = "the song " + shown_ + " (A:\\" + dos_name_ + ") is not on the selector's list" + why;
  done_ = true;
  machine_.request_stop();
}

// At this moment on the clock, so that the BIOS, which is about to let time pass, finds
// the key at once.
void SongOpener::press_next() {
  uint8_t scan = (*keys_)[next_++];
  key_pending_ = true;
  machine_.clock().schedule_at(machine_.clock().now_ns(), [this, scan] {
    machine_.keyboard().key_down(scan);
    machine_.keyboard().key_up(scan);
    key_pending_ = false;
  });
}

}  // namespace host
