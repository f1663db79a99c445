/*
 * Runs a program on a machine without a window, reading the key script and checking the output
 * paths before the machine is built, so bad options end the run early.
 */
#include "host/headless.h"

#include "app/entry.h"
#include "host/capture.h"
#include "host/run_sound.h"
#include "host/scripted_run.h"
#include "host/signal_stop.h"

namespace host {

machine::ProgramEntry default_program() { return app::selector_program; }

int run_headless(const HostOptions& options, const machine::ProgramEntry& program, std::ostream& out,
                 std::ostream& errors) {
  return unless_unusable(errors, [&] {
    std::vector<KeyToken> tokens = read_key_script(options);
    check_output_paths(options, tokens);
    machine::Machine machine(options.machine);
    // Declared after the machine they use, this and the sound are destroyed before it.
    SignalStop signals(machine);
    RunSound sound(machine, options.wav_path, nullptr);
    ScriptTiming timing{options.key_gap_ms * machine::NS_PER_MS, options.tail_ms * machine::NS_PER_MS};
    int status = run_scripted(machine, program, options, tokens, timing,
                              [&machine](const Capture& capture) { write_capture(machine, capture); }, out, errors);
    // Comes before the status is chosen, so a run stopped by a signal finishes its sound too.
    sound.finish();
    return signals.received() ? signals.status() : status;
  });
}

}  // namespace host
