#pragma once
// A fresh host folder for a test's fixture files, removed again at the end of the test.
// Every file and folder it makes gets its own modification time, one second after the
// one made before unless given, so the machine's directory order (oldest first) is the
// order of creation; making an entry inside a folder keeps that folder's time.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hervo::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }
  std::string str() const { return root_.string(); }
  std::filesystem::path operator/(std::string_view relative) const { return root_ / relative; }

  // `relative` may name folders on the way ("SUB/A.MDX"); missing ones are made.
  std::filesystem::path add_file(std::string_view relative, std::string_view contents = {},
                                 std::optional<int64_t> mtime_s = std::nullopt);
  std::filesystem::path add_folder(std::string_view relative, std::optional<int64_t> mtime_s = std::nullopt);
  // A symbolic link at `relative` to `target` (as written: relative or absolute).
  std::filesystem::path add_symlink(std::string_view relative, const std::filesystem::path& target);

  void set_mtime(std::string_view relative, int64_t mtime_s);
  // Takes every write bit away (the machine shows the file as read-only).
  void make_read_only(std::string_view relative);

  // The time the next entry gets when none is given: seconds since 1970, UTC.
  static constexpr int64_t FIRST_MTIME_S = 946'684'800;  // 2000-01-01

 private:
  void make_parents(const std::filesystem::path& relative);
  void stamp(const std::filesystem::path& relative, std::optional<int64_t> mtime_s);
  void restore_parent_times(const std::filesystem::path& relative);

  std::filesystem::path root_;
  int64_t next_mtime_s_ = FIRST_MTIME_S;
  std::map<std::filesystem::path, int64_t> mtimes_;
};

}  // namespace hervo::test
