#pragma once
// hervo --export SONG -o OUT: the song alone, played by the selector on the headless
// machine as RETURN plays it (its bank sent to ZINDO, its device table applied), and
// recorded into OUT for its passes and the fade, as fast as the machine runs.

#include <ostream>

#include "host/options.h"
#include "host/progress_bar.h"
#include "machine/program.h"

namespace host {

// Returns 0 once OUT is in place; STATUS_UNUSABLE, with one line on `errors`, for a
// song, an option or a file that cannot be used, or when the selector did not play
// the song; 128 + the signal when SIGINT or SIGTERM stopped it (OUT then holds what
// was recorded). The progress bar goes to `errors` when it is a terminal.
int run_export(const HostOptions& options, const machine::ProgramEntry& program, std::ostream& out,
               std::ostream& errors, Terminal terminal);

}  // namespace host
