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

constexpr int STATUS_UNUSABLE = 64;
constexpr int STATUS_STILL_RUNNING = 3;

// The tokens of --keys, or of the file --keys-file names.
std::vector<KeyToken> read_key_script(const HostOptions& options);

// Runs `program` on `machine` with the script, writes its standard output to `out` as
// UTF-8 and the captures the options ask for at the end. Returns the program's exit
// code, or STATUS_STILL_RUNNING when the machine was stopped before it ended.
int run_scripted(machine::Machine& machine, const machine::ProgramEntry& program, const HostOptions& options,
                 const std::vector<KeyToken>& tokens, ScriptTiming timing, const CaptureWriter& write,
                 std::ostream& out);

// Runs `body`; a key script, a configuration or a file that cannot be used gives one
// line on `errors` and STATUS_UNUSABLE.
int unless_unusable(std::ostream& errors, const std::function<int()>& body);

}  // namespace host
