#pragma once
// Reading the current directory into the file list: the parent entry, the
// subdirectories, then the .MDX and .KDD files, at most 1,025 entries, sorted when
// the set-up screen asks for it.

#include <cstdint>

#include "filelist/file_list.h"

namespace filelist {

// Rewrites the entries, count and mdv_present from the current directory of the
// current drive; leaves cursor, page_start, the queue and the history to the caller.
// A directory DOS cannot read gives 0 entries and ">No file<" in entry 0's name.
uint16_t scan_directory();

// The sort order: kind first (parent, directories, KDD, MDX), then the names' bytes.
int compare_entries(const FileEntry& a, const FileEntry& b);

}  // namespace filelist
