#include "machine/dos/files.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace machine::dos {

uint32_t HostFile::size_bytes() const {
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) return 0;
  return uint32_t(std::min<uint64_t>(uint64_t(st.st_size), UINT32_MAX));
}

size_t HostFile::read_at(uint32_t position, uint8_t* to, size_t count) const {
  size_t done = 0;
  while (done < count) {
    ssize_t got = pread(fd_.get(), to + done, count - done, off_t(position) + off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += size_t(got);
  }
  return done;
}

HandleTable standard_handles() {
  HandleTable table;
  for (size_t h = 0; h < STANDARD_HANDLES; ++h) table[h] = Handle{};
  return table;
}

}  // namespace machine::dos
