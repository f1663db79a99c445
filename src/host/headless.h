#pragma once
// The headless runner: a DOS program on the machine without a window, driven by a key
// script, writing what it was asked for at the end.

#include <ostream>

#include "host/options.h"
#include "machine/program.h"

namespace host {

// The program hervo runs.
machine::ProgramEntry default_program();

// Runs `program` as the options say. Returns the exit status: the program's exit code
// when it ended, STATUS_STILL_RUNNING when it was still running at the end of the
// script, STATUS_UNUSABLE when the options, the key script or the machine's
// configuration could not be used or a file could not be written (one line on
// `errors`), 128 + the signal when SIGINT or SIGTERM stopped it (everything asked for
// written all the same). The program's standard output goes to `out` as UTF-8.
int run_headless(const HostOptions& options, const machine::ProgramEntry& program, std::ostream& out,
                 std::ostream& errors);

}  // namespace host
