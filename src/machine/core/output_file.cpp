#include "machine/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <cstring>
#include <filesystem>
#include <random>

namespace machine {
namespace {

// Tries with names nobody else can guess, so a name made in a shared folder (a link
// put there by someone else) is never opened: O_EXCL refuses what already exists.
constexpr int TEMP_ATTEMPTS = 100;

std::string random_suffix() {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char DIGITS[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix += DIGITS[random() % (sizeof(DIGITS) - 1)];
  return suffix;
}

// ".NAME.RANDOM" in the target's folder, so the rename stays within one file system.
std::string temp_name(const std::filesystem::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += '.';
  name += random_suffix();
  return (target.parent_path() / name).string();
}

std::string error_text() { return std::strerror(errno); }

// Standard output and its kin, as the names a user gives for them: the descriptor the
// process already has, so its offset (after what went there before) and its appending
// hold. Opening the name anew would write from the start of a file it leads to, and a
// rename would take that file's name from under the descriptor.
std::optional<int> named_descriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    std::string_view rest(path);
    if (!rest.starts_with(folder)) continue;
    rest.remove_prefix(std::strlen(folder));
    int descriptor = -1;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), descriptor);
    if (error == std::errc{} && end == rest.data() + rest.size() && !rest.empty()) return descriptor;
  }
  return std::nullopt;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (std::optional<int> descriptor = named_descriptor(path_)) {
    fd_ = fcntl(*descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) fail(error_text());
    in_place();
    return;
  }
  struct stat st {};
  bool replacing = stat(path_.c_str(), &st) == 0;
  if (replacing) {
    if (S_ISDIR(st.st_mode)) fail("it is a folder");
    if (!S_ISREG(st.st_mode)) {
      fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) fail(error_text());
      in_place();
      return;
    }
    std::error_code error;
    target_ = std::filesystem::canonical(path_, error).string();
    if (error) fail(error.message());
  } else {
    if (errno != ENOENT) fail(error_text());
    struct stat link {};
    if (lstat(path_.c_str(), &link) == 0) fail("it is a link to nothing");
    target_ = path_;
  }
  std::filesystem::path target(target_);
  if (target.filename().empty()) fail("not a file name");
  for (int attempt = 0; attempt < TEMP_ATTEMPTS && fd_ < 0; ++attempt) {
    std::string name = temp_name(target);
    // 0666 less the umask, as any new file the user makes.
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temp_ = name;
    } else if (errno != EEXIST) {
      fail(error_text());
    }
  }
  if (fd_ < 0) fail("no free name for a temporary file");
  // A file that is replaced keeps its permissions, and its owner where we may give
  // it away (as root); anyone else's new copy is their own.
  if (replacing && fchmod(fd_, st.st_mode & 07777) != 0) fail(error_text());
  if (replacing && geteuid() == 0 && fchown(fd_, st.st_uid, st.st_gid) != 0) fail(error_text());
}

// Written from where the descriptor stands; going back for a header only where it can
// and where it lands where we think (not in a file opened for appending).
void OutputFile::in_place() {
  off_t start = lseek(fd_, 0, SEEK_CUR);
  int flags = fcntl(fd_, F_GETFL);
  seekable_ = start >= 0 && flags >= 0 && !(flags & O_APPEND);
  start_ = seekable_ ? uint64_t(start) : 0;
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

void OutputFile::fail(const std::string& why) {
  discard();
  throw OutputError("cannot write " + path_ + ": " + why);
}

void OutputFile::write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) fail("an earlier write failed");
  while (!bytes.empty()) {
    ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) fail(done < 0 ? error_text() : "nothing was written");
    bytes = bytes.subspan(size_t(done));
  }
}

void OutputFile::write_at(uint64_t offset, std::span<const uint8_t> bytes) {
  if (fd_ < 0) fail("an earlier write failed");
  while (!bytes.empty()) {
    ssize_t done = pwrite(fd_, bytes.data(), bytes.size(), off_t(start_ + offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) fail(done < 0 ? error_text() : "nothing was written");
    bytes = bytes.subspan(size_t(done));
    offset += uint64_t(done);
  }
}

void OutputFile::commit() {
  if (fd_ < 0) fail("an earlier write failed");
  // On the disk before it takes the target's name: a crash then leaves the old file
  // or the new one, never an empty one.
  if (!temp_.empty() && fsync(fd_) != 0) fail(error_text());
  int closing = close(fd_);
  fd_ = -1;
  if (closing != 0) fail(error_text());
  if (temp_.empty()) return;
  if (rename(temp_.c_str(), target_.c_str()) != 0) fail(error_text());
  temp_.clear();
}

void write_output_file(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file(path);
  file.write(bytes);
  file.commit();
}

}  // namespace machine
