#pragma once
// The view of the current directory: its subdirectories, the way up, and the songs
// (.MDX) and KDD files it holds; the queue of marked songs and the directory history
// beside it.

#include <cstdint>

namespace filelist {

constexpr uint16_t KIND_PARENT = 0x0001;
constexpr uint16_t KIND_DIR = 0x0002;
constexpr uint16_t KIND_KDD = 0x0004;
constexpr uint16_t KIND_MDX = 0x0008;
constexpr uint16_t KIND_MASK = 0x000F;
constexpr uint16_t KIND_SONG = KIND_KDD | KIND_MDX;
constexpr uint16_t MARKED = 0x0100;

constexpr uint16_t FILE_LIST_ENTRIES = 1025;
constexpr uint16_t PAGE_ENTRIES = 42;
constexpr uint16_t HISTORY_DEPTH = 64;

struct FileEntry {
  uint16_t flags = 0;
  char name[14] = {};
};

struct FileList {
  FileEntry entries[FILE_LIST_ENTRIES];
  uint16_t count = 0;
  uint16_t cursor = 0;
  uint16_t page_start = 0;
};

// The marked songs' list indices in the order of marking. It has a place for every
// entry the list can hold, so a root of 1,025 songs can all be marked.
struct PlayQueue {
  uint16_t indices[FILE_LIST_ENTRIES];
  uint16_t length = 0;
};

struct HistoryPair {
  uint16_t page_start = 0;
  uint16_t cursor = 0;
};

struct DirHistory {
  HistoryPair pairs[HISTORY_DEPTH];
  uint16_t depth = 0;
};

extern FileList file_list;
extern bool mdv_present;
extern PlayQueue play_queue;
extern DirHistory dir_history;

}  // namespace filelist
