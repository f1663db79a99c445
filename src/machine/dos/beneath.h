#pragma once
// Host descriptors, and opening a host entry beneath a drive's folder. DOS reaches its
// files and folders only from the descriptor of its drive's folder, so that a host
// process that swaps a folder for a link to elsewhere while DOS works cannot lead it
// outside: what is opened is what lies beneath, whatever the path looked like before.
//
// Beneath means: a symbolic link is followed when it is relative and where it leads
// stays beneath the folder; an absolute link is never followed (it names its target
// through folders outside the drive), nor is ".." above the folder itself.

#include <string>
#include <utility>

namespace machine::dos {

// An open host descriptor, closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Opens `relative` (host names joined by '/'; "" is the folder itself) beneath the
// folder open as `folder`, with open(2) `flags`. The kernel's openat2 resolves it
// where the kernel has one; elsewhere it is walked a name at a time. None, with errno
// set, when the host refuses or the way leads out (EXDEV).
Fd open_beneath(int folder, const std::string& relative, int flags);

// The walk that open_beneath takes without openat2, by itself so that it is tried on
// kernels that have openat2 too.
Fd open_beneath_by_walk(int folder, const std::string& relative, int flags);

}  // namespace machine::dos
