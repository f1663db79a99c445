#pragma once
// What the headless runner and the window share: the key script from the options, the
// program's run with it, its standard output, the captures at the end and the exit
// status.

#include <functional>
#include <ostream>
#include <vector>

#include "host/key_player.h"
#include "host/options.h"
#include "machine/machine.h"
#include "machine/program.h"

namespace host {

// The front ends' own exit statuses, apart from the selector's exit codes (0 to 5):
// the run ended with the program still running; an option, the key script or a file
// cannot be used.
constexpr int STATUS_STILL_RUNNING = 124;
constexpr int STATUS_UNUSABLE = 64;

// The longest key script file: far more tokens than any run needs.
constexpr size_t KEY_SCRIPT_BYTES_MAX = 1024 * 1024;

// The tokens of --keys, or of the file --keys-file names.
std::vector<KeyToken> read_key_script(const HostOptions& options);

// Every file the options and the script's captures will write (CaptureError for the
// first that cannot be written), before anything runs.
void check_output_paths(const HostOptions& options, const std::vector<KeyToken>& tokens);

// Runs `program` on `machine` with the script, writes its standard output to `out` as
// UTF-8 and the captures the options ask for at the end; each capture of the script
// that never came because the run had ended gets one line on `errors`. With a song
// (options.song) the selector opens it first, and the script starts after that; a
// song that is not on the selector's list throws ConfigError. Returns the program's
// exit code, or STATUS_STILL_RUNNING when the machine was stopped before it ended.
int run_scripted(machine::Machine& machine, const machine::ProgramEntry& program, const HostOptions& options,
                 const std::vector<KeyToken>& tokens, ScriptTiming timing, const CaptureWriter& write,
                 std::ostream& out, std::ostream& errors);

// The captures the options ask for at the end of a run.
void write_end_captures(const HostOptions& options, const CaptureWriter& write);

// Runs `body`; a key script, a configuration or a file that cannot be used gives one
// line on `errors` and STATUS_UNUSABLE.
int unless_unusable(std::ostream& errors, const std::function<int()>& body);

}  // namespace host
