#pragma once
// Hears, through the kernel's inotify, of every change to the entries of the folders
// whose listings DOS keeps: a name made, taken away or moved, and a file written or its
// attributes or times changed (which leave the folder's own times as they were).

#include <functional>

#include "machine/dos/beneath.h"

namespace machine::dos {

class FolderWatch {
 public:
  // Without inotify (none in the kernel, or no instance left) it watches nothing.
  FolderWatch();

  // Starts watching the folder open as `folder`; its watch number, or -1 when it cannot
  // be watched (the host's limit of watches reached, or no inotify).
  int watch(int folder);
  void forget(int watch);
  // Calls `changed` with the watch of each folder that changed since the last call,
  // `ended` when the watch is gone with it (the folder removed); with -1 when the
  // kernel lost changes, so that any folder may have changed.
  void take_changes(const std::function<void(int watch, bool ended)>& changed);

 private:
  Fd inotify_;
};

}  // namespace machine::dos
