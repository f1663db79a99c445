#include "machine/dos/folder_watch.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace machine::dos {

namespace {

constexpr uint32_t CHANGES = IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MODIFY |
                             IN_MOVE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch() : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

// inotify takes a path: the descriptor's own entry in /proc names the very folder
// that was opened, wherever the host has moved it since.
int FolderWatch::watch(int folder) {
  if (!inotify_) return -1;
  std::string path = "/proc/self/fd/" + std::to_string(folder);
  return inotify_add_watch(inotify_.get(), path.c_str(), CHANGES);
}

void FolderWatch::forget(int watch) {
  if (inotify_ && watch >= 0) inotify_rm_watch(inotify_.get(), watch);
}

void FolderWatch::take_changes(const std::function<void(int watch, bool ended)>& changed) {
  if (!inotify_) return;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    ssize_t got = read(inotify_.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) changed(-1, false);  // nothing can be known to be as it was
    if (got <= 0) return;
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      changed(event.mask & IN_Q_OVERFLOW ? -1 : event.wd, event.mask & IN_IGNORED);
      at += ssize_t(sizeof event + event.len);
    }
  }
}

}  // namespace machine::dos
