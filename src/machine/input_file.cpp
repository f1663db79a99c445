/*
 * Opens host files and reads them whole under a size limit. open_regular_file tests the descriptor
 * it has opened, not the path, so the file tested is the file read; on success the descriptor is
 * the caller's to close. read_input_file builds on it and turns its failures into ConfigError.
 */
#include "machine/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine/config.h"

namespace machine {

RegularFile open_regular_file(const std::filesystem::path& path, int flags) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
  if (fd < 0) return {-1, std::strerror(errno)};
  struct stat st {};
  std::string why;
  if (fstat(fd, &st) != 0) {
    // The text is taken before the close below, which may change errno.
    why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = "a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
  } else {
    return {fd, ""};
  }
  ::close(fd);
  return {-1, why};
}

std::string read_input_file(const std::string& what, const std::string& path, size_t limit_bytes) {
  auto unusable = [&](const std::string& why) { return ConfigError(what + " " + path + ": " + why); };
  RegularFile file = open_regular_file(path);
  if (file.fd < 0) throw unusable(file.why);
  // Closes the descriptor on return and on each throw below, also when the buffer cannot be
  // allocated.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{file.fd};
  // One byte past the limit tells a file that is too large, whatever its size says.
  std::string bytes(limit_bytes + 1, '\0');
  size_t got = 0;
  // A read may give fewer bytes than asked for, so it repeats until the end or a full buffer. With
  // a limit of 10 the buffer holds 11: a file of 10 bytes ends with got = 10, a longer one stops
  // at 11 and is refused.
  while (got < bytes.size()) {
    ssize_t now = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (now < 0 && errno == EINTR) continue;
    if (now < 0) throw unusable(std::strerror(errno));
    if (now == 0) break;
    got += size_t(now);
  }
  if (got > limit_bytes) throw unusable("larger than " + std::to_string(limit_bytes) + " bytes");
  bytes.resize(got);
  return bytes;
}

}  // namespace machine
