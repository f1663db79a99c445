#pragma once
// The window front end: the program on the machine with its screen in a window, the
// host keyboard as the PC-98's, sound on the default audio device, and the virtual
// clock paced to the wall clock.

#include <ostream>

#include "host/options.h"
#include "host/start_timing.h"
#include "machine/program.h"

namespace host {

// Runs `program` as the options say, drive A: on the options' folder or else the
// bundled library. A key script plays as in the headless runner but does not end the
// run; its screenshots are what the window shows. Returns the program's exit code;
// STATUS_STILL_RUNNING when the machine had to be stopped (the window was closed and
// the program did not end); 128 + the signal when SIGINT or SIGTERM stopped it;
// STATUS_UNUSABLE, with one line on `errors`, when there is no display or the
// connection to it was lost, or an option, the key script, a file or the machine's
// configuration cannot be used. A stopped run (a lost display too) still writes its
// captures and its sound file. The program's standard output goes to `out` as UTF-8.
// The machine starts with hervo (`start`'s start): the time the window takes to open
// it makes up at once, so that its first picture comes as soon as the window can show
// it; with --verbose, `start` with its last phases goes to `errors` then.
int run_window(const HostOptions& options, const machine::ProgramEntry& program, StartTiming& start,
               std::ostream& out, std::ostream& errors);

}  // namespace host
