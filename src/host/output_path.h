#pragma once
// What a run will write, checked before the machine runs: a path that cannot take a
// file is found at the start, not after the whole run.

#include <string>

namespace host {

// Throws CaptureError "cannot write PATH: WHY" when `path` names a folder or a file
// that cannot be written, or, for a file that is not a device or a pipe, when its
// folder is missing, not a folder or not writable. The file itself is not made.
void check_output_path(const std::string& path);

}  // namespace host
