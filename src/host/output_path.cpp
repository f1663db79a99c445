#include "host/output_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/capture.h"

namespace host {

void check_output_path(const std::string& path) {
  auto cannot = [&](const std::string& why) { throw CaptureError("cannot write " + path + ": " + why); };
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) cannot("a folder, not a file");
    if (access(path.c_str(), W_OK) != 0) cannot(std::strerror(errno));
    // A device or a pipe (/dev/null, /dev/stdout) is written in place.
    if (!S_ISREG(st.st_mode)) return;
  } else if (errno != ENOENT) {
    cannot(std::strerror(errno));
  }
  // The folder as well: a file may be written beside the old one and put in its place.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (stat(folder.c_str(), &st) != 0) cannot(errno == ENOENT ? "no such folder " + folder.string() : std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) cannot(folder.string() + " is not a folder");
  if (access(folder.c_str(), W_OK | X_OK) != 0) cannot(std::strerror(errno));
}

}  // namespace host
