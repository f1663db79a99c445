#include "filelist/scan.h"

#include <algorithm>
#include <cstring>

#include "drivers/data_buffers.h"
#include "runtime/dos.h"
#include "screens/settings.h"

namespace filelist {
namespace {

using namespace runtime::dos;

constexpr const char* DEVICE_TABLE_FILE = "MDXS.MDV";
constexpr const char* ALL_FILES = "*.*";
constexpr const char* PARENT_NAME = "<UP DIR>";
constexpr const char* EMPTY_LIST_NAME = ">No file<";
constexpr uint8_t OPEN_READ_ONLY = 0x00;
// The last index the list can take: a pass stops once it has been filled.
constexpr uint16_t LAST_INDEX = FILE_LIST_ENTRIES - 1;

void set_entry(uint16_t index, uint16_t kind, const char* name) {
  FileEntry& entry = file_list.entries[index];
  entry.flags = kind;
  size_t length = 0;
  for (; length < sizeof entry.name - 1 && name[length]; ++length) entry.name[length] = name[length];
  std::memset(entry.name + length, 0, sizeof entry.name - length);
}

// The item DOS found, its name ended within the 13 bytes even if DOS left no NUL.
FindResult read_found() {
  FindResult found = read_find_result(drivers::data_buffer(drivers::BUFFER_DTA));
  found.name[sizeof found.name - 1] = 0;
  return found;
}

void look_for_device_table() {
  uint16_t handle = 0;
  mdv_present = open(DEVICE_TABLE_FILE, OPEN_READ_ONLY, handle) == 0;
  if (mdv_present) close(handle);
}

// Only plain directories: one with any other attribute bit is passed over. The first
// item of a subdirectory is "." and the next one "..": together they become the
// parent entry.
void scan_directories(uint16_t& count) {
  bool first = true;
  for (uint16_t error = find_first(ALL_FILES, ATTR_DIRECTORY); error == 0; error = find_next()) {
    const FindResult found = read_found();
    const bool taken = found.attrib == ATTR_DIRECTORY;
    if (taken && first && std::strcmp(found.name, ".") == 0) {
      find_next();
      set_entry(0, KIND_PARENT, PARENT_NAME);
      count = 1;
    } else if (taken) {
      set_entry(count++, KIND_DIR, found.name);
      if (count > LAST_INDEX) return;
    }
    first = false;
  }
}

// Ordinary and read-only files, in the order DOS returns them; only songs and KDD
// files are kept.
void scan_files(uint16_t& count) {
  for (uint16_t error = find_first(ALL_FILES, ATTR_READ_ONLY); error == 0; error = find_next()) {
    if (count > LAST_INDEX) return;
    const FindResult found = read_found();
    if (std::strstr(found.name, ".MDX"))
      set_entry(count++, KIND_MDX, found.name);
    else if (std::strstr(found.name, ".KDD"))
      set_entry(count++, KIND_KDD, found.name);
  }
}

}  // namespace

uint16_t scan_directory() {
  look_for_device_table();
  std::strcpy(file_list.entries[0].name, EMPTY_LIST_NAME);
  uint16_t count = 0;
  set_dta(drivers::data_buffer(drivers::BUFFER_DTA));
  scan_directories(count);
  if (count <= LAST_INDEX) scan_files(count);
  if (screens::settings.file_sort)
    std::sort(file_list.entries, file_list.entries + count,
              [](const FileEntry& a, const FileEntry& b) { return compare_entries(a, b) < 0; });
  file_list.count = count;
  return count;
}

int compare_entries(const FileEntry& a, const FileEntry& b) {
  if (a.flags != b.flags) return int16_t(uint16_t(a.flags - b.flags));
  return std::strcmp(a.name, b.name);
}

}  // namespace filelist
