#include "machine/dos/beneath.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace machine::dos {

namespace {

// As many links as the kernel follows in one path before it gives ELOOP.
constexpr int MAX_LINKS = 40;
// openat2 gives EAGAIN when a rename elsewhere raced its check of a ".."; it may be asked again.
constexpr int OPENAT2_TRIES = 4;

std::atomic<bool> kernel_has_openat2{true};

// The names of a '/'-separated path, in order; empty ones (from "//") left out.
std::deque<std::string> names_of(std::string_view path) {
  std::deque<std::string> names;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    if (!name.empty()) names.emplace_back(name);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
  }
  return names;
}

// What the link open as `link` (O_PATH | O_NOFOLLOW) holds; none on an error.
bool read_link(int link, std::string& target) {
  char text[PATH_MAX + 1];
  ssize_t size = readlinkat(link, "", text, sizeof text);
  if (size < 0) return false;
  if (size_t(size) == sizeof text) {
    errno = ENAMETOOLONG;
    return false;
  }
  target.assign(text, size_t(size));
  return true;
}

}  // namespace

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Fd open_beneath(int folder, const std::string& relative, int flags) {
  const char* path = relative.empty() ? "." : relative.c_str();
  if (kernel_has_openat2) {
    open_how how{};
    how.flags = uint64_t(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int tries = 0; tries < OPENAT2_TRIES; ++tries) {
      long fd = syscall(SYS_openat2, folder, path, &how, sizeof how);
      if (fd >= 0) return Fd(int(fd));
      if (errno != EAGAIN) break;
    }
    // A kernel without openat2 says ENOSYS; a sandbox that forbids it may say EPERM,
    // which the walk then either confirms or finds was the sandbox's.
    if (errno == ENOSYS) {
      kernel_has_openat2 = false;
    } else if (errno != EAGAIN && errno != EPERM) {
      return {};
    }
  }
  return open_beneath_by_walk(folder, relative, flags);
}

// Each name is opened from the folder before it without following a link; a link's
// text is then walked in its place. The folders on the way are held open, innermost
// last, so that ".." goes back to the folder the walk came from.
Fd open_beneath_by_walk(int folder, const std::string& relative, int flags) {
  std::deque<std::string> names = names_of(relative);
  std::vector<Fd> folders;
  int links = 0;
  auto innermost = [&] { return folders.empty() ? folder : folders.back().get(); };
  while (!names.empty()) {
    std::string name = std::move(names.front());
    names.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (folders.empty()) {
        errno = EXDEV;
        return {};
      }
      folders.pop_back();
      continue;
    }
    Fd step(openat(innermost(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!step || fstat(step.get(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode)) {
      std::string target;
      if (++links > MAX_LINKS) {
        errno = ELOOP;
        return {};
      }
      if (!read_link(step.get(), target)) return {};
      if (target.starts_with('/')) {
        errno = EXDEV;
        return {};
      }
      std::deque<std::string> inner = names_of(target);
      names.insert(names.begin(), inner.begin(), inner.end());
      continue;
    }
    // The last name is opened as asked, again by name from the folder it lies in: a
    // link put in its place since is refused, anything else there lies beneath too.
    if (names.empty()) return Fd(openat(innermost(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (!S_ISDIR(st.st_mode)) {
      errno = ENOTDIR;
      return {};
    }
    folders.push_back(std::move(step));
  }
  return Fd(openat(innermost(), ".", flags | O_CLOEXEC));
}

}  // namespace machine::dos
