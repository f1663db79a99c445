/*
 * Serves reads of an open host file at any position, small ones out of a stretch kept between
 * calls, and builds a fresh handle table.
 */
#include "machine/dos/files.h"

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace machine::dos {

uint32_t HostFile::size_bytes() const {
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) return 0;
  // A file too big for 32 bits counts as UINT32_MAX, not as its size's low half.
  return uint32_t(std::min<uint64_t>(uint64_t(st.st_size), UINT32_MAX));
}

size_t HostFile::read_at(uint32_t position, uint8_t* to, size_t count) {
  if (count == 0) return 0;
  if (count > READ_AHEAD_BYTES) return read_from_host(position, to, count);
  // With bytes 0 to 32767 kept, 512 bytes at 32512 would end at 33024, so a new stretch is read
  // from 32512.
  if (position < ahead_at_ || position + count > ahead_at_ + ahead_bytes_) {
    if (!ahead_) ahead_ = std::make_unique<uint8_t[]>(READ_AHEAD_BYTES);
    ahead_at_ = position;
    ahead_bytes_ = read_from_host(position, ahead_.get(), READ_AHEAD_BYTES);
  }
  size_t from = size_t(position - ahead_at_);
  size_t got = std::min(count, ahead_bytes_ - from);
  std::copy_n(ahead_.get() + from, got, to);
  return got;
}

size_t HostFile::read_from_host(uint64_t position, uint8_t* to, size_t count) const {
  size_t done = 0;
  // One pread may give less than asked, so reading goes on until the count, the file's end or an
  // error; bytes got before an error still count.
  while (done < count) {
    ssize_t got = pread(fd_.get(), to + done, count - done, off_t(position + done));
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
