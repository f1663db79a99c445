#pragma once
// Finding a sample bank along a search list of directories separated by ";".

namespace song {

constexpr int NOT_FOUND = -1;

// Tries DIRECTORY\NAME for each directory of the list in order (empty places between
// ";" are skipped) and returns the DOS handle of the first file that opens read-only,
// or NOT_FOUND.
int find_on_list(const char* name, const char* list);

}  // namespace song
