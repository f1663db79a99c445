/*
 * Turns font files into glyph tables and hands out shared pointers to them. Each kind of table has
 * a shelf, a map from a file's stamp to a future, and the first request for a stamp puts the
 * future there. The getters add deferred jobs and wait for the result, while loading ahead adds
 * jobs that run on another thread. Entries are not removed, so a table stays in memory even when
 * its file has changed since.
 */
#include "machine/pc98/cg_fonts.h"

#include <compare>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

namespace machine::pc98 {
namespace {

constexpr const char* ANK_FILE = "/shnm8x16r.pcf.gz";
constexpr const char* KANJI_FILE = "/shnmk16.pcf.gz";

AnkTable make_ank(const std::string& path) {
  AnkTable table{};
  if (std::optional<PcfFont> font = load_pcf(path)) {
    for (int code = 0; code < 256; ++code) {
      GlyphCell cell = font->cell16(uint16_t(code)).value_or(GlyphCell{});
      // An 8-dot glyph sits in the upper byte of its 16-bit row.
      for (size_t r = 0; r < cell.size(); ++r) table[size_t(code)][r] = uint8_t(cell[r] >> 8);
    }
  }
  return table;
}

KanjiTable make_kanji(const std::string& path) {
  // The table has its full 94 × 94 = 8836 blank cells before the font is read, so indexing holds
  // even if loading fails.
  KanjiTable table(size_t(JIS_SPAN) * JIS_SPAN);
  if (std::optional<PcfFont> font = load_pcf(path)) {
    for (int first = JIS_FIRST; first <= JIS_LAST; ++first)
      for (int second = JIS_FIRST; second <= JIS_LAST; ++second)
        table[size_t((first - JIS_FIRST) * JIS_SPAN + (second - JIS_FIRST))] =
            font->cell16(uint16_t(first << 8 | second)).value_or(GlyphCell{});
  }
  return table;
}

// A font file as it stands: a file replaced or changed is another font.
struct FileStamp {
  std::string path;
  uintmax_t size_bytes = 0;
  int64_t changed = 0;
  auto operator<=>(const FileStamp&) const = default;
};

FileStamp stamp(const std::string& path) {
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(path, error);
  // An unreadable file still gets a key, and its blank table is kept under it. When the file can
  // be read its size differs, so it is loaded then.
  if (error) return {path, UINTMAX_MAX, 0};
  std::filesystem::file_time_type changed = std::filesystem::last_write_time(path, error);
  return {path, size, error ? 0 : int64_t(changed.time_since_epoch().count())};
}

// The tables made so far in the process, by the file they were made from.
template <typename Table>
class Shelf {
 public:
  using Made = std::shared_future<std::shared_ptr<const Table>>;
  using Make = Table (*)(const std::string&);

  explicit Shelf(Make make) : make_(make) {}

  // The table of the file, started with `launch` when there is none yet.
  Made find(const std::string& path, std::launch launch) {
    FileStamp key = stamp(path);
    // The lock covers the map alone; parsing happens later, in get() or on the job's thread.
    std::lock_guard lock(mutex_);
    auto [entry, fresh] = tables_.try_emplace(key);
    // The new entry is filled before the lock is released, so no other caller finds an empty
    // future. An existing entry keeps its first launch policy.
    if (fresh) entry->second = start(path, launch);
    return entry->second;
  }

 private:
  Made start(const std::string& path, std::launch launch) {
    // The job copies what it needs, as the caller's string may be gone when it runs.
    auto job = [make = make_, path] { return std::make_shared<const Table>(make(path)); };
    try {
      return std::async(launch, job).share();
    } catch (const std::system_error&) {
      // No thread to be had: it is made when it is first needed.
      return std::async(std::launch::deferred, job).share();
    }
  }

  Make make_;
  std::mutex mutex_;
  std::map<FileStamp, Made> tables_;
};

Shelf<AnkTable>& ank_shelf() {
  static Shelf<AnkTable> shelf(make_ank);
  return shelf;
}

Shelf<KanjiTable>& kanji_shelf() {
  static Shelf<KanjiTable> shelf(make_kanji);
  return shelf;
}

}  // namespace

std::shared_ptr<const AnkTable> ank_table(const std::string& font_dir) {
  // get() runs a deferred job on this thread, or waits for one already running.
  return ank_shelf().find(font_dir + ANK_FILE, std::launch::deferred).get();
}

std::shared_ptr<const KanjiTable> kanji_table(const std::string& font_dir) {
  return kanji_shelf().find(font_dir + KANJI_FILE, std::launch::deferred).get();
}

void load_cg_fonts_ahead(const std::string& font_dir) {
  // The returned future can be dropped without waiting for the job, because the shelf holds
  // another copy.
  ank_shelf().find(font_dir + ANK_FILE, std::launch::async);
  kanji_shelf().find(font_dir + KANJI_FILE, std::launch::async);
}

}  // namespace machine::pc98
