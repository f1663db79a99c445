// DOS paths against arbitrary bytes: the calls that take a path (3Bh change directory,
// 3Dh open and read, 4Eh/4Fh find, 47h current directory, 0Eh select drive) on a
// machine whose drives lie on a small fixture folder with links that lead out of it.
// The input is a run of calls, each an operation byte, an argument byte and the path
// up to a NUL. Nothing may crash or hang, and nothing may reach outside a drive's
// folder: no path resolves to a host entry outside it, no search shows a name the
// drive does not hold, no read gives bytes of a file that lies outside.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "machine/dos/drives.h"
#include "machine/machine.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace {

namespace fs = std::filesystem;
namespace rd = runtime::dos;
using runtime::FarPtr;
using runtime::Regs;

constexpr uint8_t DRIVE_A = 0;
constexpr uint8_t DRIVE_B = 1;
constexpr size_t CALLS_MAX = 8;
constexpr int FIND_NEXT_MAX = 32;
constexpr uint16_t READ_BYTES = 64;
// Where the program keeps its path and buffers in its data segment: past the
// transfer area, or close below the segment's end so that the path wraps.
constexpr uint16_t PATH_OFFSET = 0x4000;
constexpr uint16_t BUFFER_OFFSET = 0x5000;

// Contents that tell where a read came from.
constexpr std::string_view OUTSIDE = "SECRET";  // a file outside every drive
constexpr std::string_view A_ROOT = "AROOT";     // in A:'s root, outside B:'s folder

// The host tree: A: on a/, B: on a/SUB (inside A:), C: without a disk. Shift-JIS names
// whose trail byte is 5Ch ("\"): ソ (83h 5Ch) and 表 (95h 5Ch).
struct Fixture {
  fs::path top;
  std::set<std::string> a_names, b_names;
  // Every host file and folder that lies in each drive's folder.
  std::set<std::pair<uint64_t, uint64_t>> a_ids, b_ids;

  Fixture() {
    static char top_dir[] = "/tmp/hervo-dos-fuzz-XXXXXX";
    if (!mkdtemp(top_dir)) std::abort();
    top = top_dir;
    file("SECRET.TXT", OUTSIDE);
    fs::create_directories(top / "OUTSIDE");
    file("OUTSIDE/HIDDEN.TXT", OUTSIDE);
    fs::create_directories(top / "a/SUB/DEEP");
    fs::create_directories(top / "a/\xE8\xA1\xA8");  // 表
    file("a/ROOT.TXT", A_ROOT);
    file("a/song.mdx", A_ROOT);
    file("a/Dup.txt", A_ROOT);
    file("a/DUP.TXT", A_ROOT);
    file("a/LONGFILENAME.TXT", A_ROOT);
    file("a/\xE6\x97\xA5\xE6\x9C\xAC.TXT", A_ROOT);  // 日本.TXT
    file("a/\xE3\x82\xBD.TXT", A_ROOT);              // ソ.TXT
    file("a/\xE3\x82\xBD\xE3\x82\xBD\xE3\x82\xBD\xE3\x82\xBD long.txt", A_ROOT);  // ソソソソ long.txt
    file("a/\xE8\xA1\xA8/X.TXT", A_ROOT);
    file("a/SUB/INNER.TXT", "IN");
    file("a/SUB/DEEP/D.TXT", "IN");
    fs::create_symlink("../SECRET.TXT", top / "a/LEAK.TXT");
    fs::create_symlink("../OUTSIDE", top / "a/OUT");
    fs::create_symlink(top / "OUTSIDE", top / "a/ABS");
    fs::create_symlink("SUB", top / "a/LINKIN");
    fs::create_symlink("..", top / "a/SUB/UP");
    fs::create_symlink("../..", top / "a/SUB/DEEP/UPUP");
    if (mkfifo((top / "a/PIPE").c_str(), 0600) != 0) std::abort();
    b_names = {".", "..", "INNER.TXT", "DEEP", "D.TXT"};
    a_names = b_names;
    a_names.insert({"ROOT.TXT", "SONG.MDX", "DUP.TXT", "\x93\xFA\x96\x7B.TXT", "\x83\x5C.TXT", "\x95\x5C", "X.TXT",
                    "SUB", "UP", "UPUP", "LINKIN", "DUP~1.TXT", "LONGFI~1.TXT", "\x83\x5C\x83\x5C\x83\x5C~1.TXT"});
    a_ids = ids_in(top / "a");
    b_ids = ids_in(top / "a/SUB");
    std::atexit([] { fs::remove_all(top_dir); });
  }

  static std::set<std::pair<uint64_t, uint64_t>> ids_in(const fs::path& folder) {
    std::set<std::pair<uint64_t, uint64_t>> ids{id_of(folder)};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) ids.insert(id_of(entry.path()));
    return ids;
  }

  static std::pair<uint64_t, uint64_t> id_of(const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) std::abort();
    return {st.st_dev, st.st_ino};
  }

  void file(const char* relative, std::string_view contents) const {
    std::ofstream(top / relative, std::ios::binary) << contents;
  }

  machine::MachineConfig config() const {
    machine::MachineConfig config;
    config.drives = {{'A', (top / "a").string()}, {'B', (top / "a/SUB").string()}, {'C', ""}};
    return config;
  }

  const std::set<std::pair<uint64_t, uint64_t>>& ids(uint8_t drive) const { return drive == DRIVE_A ? a_ids : b_ids; }

  static const Fixture& fixture();
};

const Fixture& Fixture::fixture() {
  static const Fixture instance;
  return instance;
}

void require_inside(const machine::dos::HostId& id, uint8_t drive) {
  if (!Fixture::fixture().ids(drive).contains({id.device, id.inode})) std::abort();
}

void require_inside(const machine::dos::HostFolder& folder, uint8_t drive) {
  struct stat st {};
  if (fstat(folder.fd.get(), &st) != 0) std::abort();
  require_inside({st.st_dev, st.st_ino}, drive);
}

// The drives' own resolution of the path, the host entries checked directly.
void check_resolution(const machine::dos::Drives& drives, std::string_view path) {
  for (bool wildcards : {false, true}) {
    machine::dos::ParsedPath parsed = drives.parse(path, wildcards);
    uint8_t drive = parsed.path.drive;
    if (parsed.error || !drives.ready(drive)) continue;
    if (std::optional<machine::dos::HostFolder> folder = drives.folder(drive, parsed.path.parts))
      require_inside(*folder, drive);
    if (std::optional<machine::dos::DirEntry> entry = drives.look_up(parsed.path))
      require_inside(entry->facts.id, drive);
    std::optional<machine::dos::FolderView> view = drives.list(drive, parsed.path.folder_parts());
    if (!view) continue;
    for (const machine::dos::ListedEntry& dot : view->dots) require_inside(dot.facts->id, drive);
    for (uint32_t index : view->listing->order) require_inside(view->listing->entries[index].facts->id, drive);
  }
}

// The drive a path names, as DOS takes it: its letter, else the current drive.
uint8_t drive_of(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return uint8_t((path[0] | 0x20) - 'a');
  return rd::current_drive();
}

const std::set<std::string>* names_of(uint8_t drive) {
  if (drive == DRIVE_A) return &Fixture::fixture().a_names;
  if (drive == DRIVE_B) return &Fixture::fixture().b_names;
  return nullptr;
}

FarPtr data_at(uint16_t offset) { return {runtime::program_segments().data, offset}; }

// The path as the program's bytes, with its NUL, at an offset that `where` picks.
FarPtr place_path(std::string_view path, uint8_t where) {
  FarPtr at = data_at(where & 0x80 ? uint16_t(0x10000 - (where & 0x7F)) : PATH_OFFSET);
  for (size_t i = 0; i < path.size(); ++i) runtime::poke8(at + uint16_t(i), uint8_t(path[i]));
  runtime::poke8(at + uint16_t(path.size()), 0);
  return at;
}

Regs call(uint8_t function, FarPtr at = {}) {
  Regs r;
  r.set_ah(function);
  r.ds = at.seg;
  r.dx = at.off;
  runtime::int86(0x21, r);
  return r;
}

void open_and_read(std::string_view path, FarPtr at) {
  Regs r = call(0x3D, at);
  if (r.carry()) return;
  uint16_t handle = r.ax;
  uint16_t got = 0;
  FarPtr buffer = data_at(BUFFER_OFFSET);
  if (rd::read(handle, buffer, READ_BYTES, got) == 0) {
    std::string bytes(got, '\0');
    runtime::copy_out(bytes.data(), buffer, got);
    if (bytes.find(OUTSIDE) != std::string::npos) std::abort();
    if (drive_of(path) == DRIVE_B && bytes.find(A_ROOT) != std::string::npos) std::abort();
  }
  rd::close(handle);
}

void find(std::string_view path, FarPtr at, uint8_t attrib) {
  const std::set<std::string>* names = names_of(drive_of(path));
  FarPtr dta = data_at(BUFFER_OFFSET);
  rd::set_dta(dta);
  Regs r;
  r.set_ah(0x4E);
  r.cx = attrib;
  r.ds = at.seg;
  r.dx = at.off;
  runtime::int86(0x21, r);
  for (int n = 0; !r.carry() && n < FIND_NEXT_MAX; ++n) {
    if (!names || !names->contains(rd::read_find_result(dta).name)) std::abort();
    r = call(0x4F);
  }
}

// Every drive's current directory must be a folder of that drive.
void check_current_directories(const machine::dos::Drives& drives) {
  for (uint8_t drive : {DRIVE_A, DRIVE_B}) {
    char cwd[64] = {};
    if (rd::getcwd(uint8_t(drive + 1), cwd) != 0 || std::memchr(cwd, 0, sizeof cwd) == nullptr) std::abort();
    machine::dos::ParsedPath parsed = drives.parse(std::string(1, char('A' + drive)) + ":\\" + cwd, false);
    if (parsed.error) std::abort();
    std::optional<machine::dos::HostFolder> folder = drives.folder(drive, parsed.path.parts);
    if (!folder) std::abort();
    require_inside(*folder, drive);
  }
}

void run_call(const machine::dos::Drives& drives, uint8_t operation, uint8_t argument, std::string_view path) {
  check_resolution(drives, path);
  FarPtr at = place_path(path, argument);
  switch (operation % 5) {
    case 0: call(0x3B, at); break;
    case 1: open_and_read(path, at); break;
    case 2: find(path, at, argument); break;
    case 3: {
      Regs r;
      r.set_ah(0x47);
      r.set_dl(argument % 6);
      FarPtr out = data_at(argument & 0x80 ? uint16_t(0x10000 - (argument & 0x3F)) : BUFFER_OFFSET);
      r.ds = out.seg;
      r.si = out.off;
      runtime::int86(0x21, r);
      break;
    }
    default: rd::select_drive(argument % 5); break;
  }
  check_current_directories(drives);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Fixture& fixture = Fixture::fixture();
  static machine::Machine m{fixture.config()};
  // Nothing here is refused by the host, so nothing is told to the terminal.
  static const machine::dos::Drives drives{fixture.config(), [](const std::string&) { std::abort(); }, [](size_t) {}};
  std::string_view input(reinterpret_cast<const char*>(data), size);
  m.run_program(
      [&] {
        rd::select_drive(DRIVE_A);
        rd::chdir("A:\\");
        rd::chdir("B:\\");
        for (size_t n = 0; n < CALLS_MAX && input.size() >= 2; ++n) {
          uint8_t operation = uint8_t(input[0]), argument = uint8_t(input[1]);
          input.remove_prefix(2);
          size_t end = std::min(input.find('\0'), input.size());
          std::string_view path = input.substr(0, end);
          input.remove_prefix(std::min(end + 1, input.size()));
          run_call(drives, operation, argument, path);
        }
        return 0;
      },
      "");
  return 0;
}
