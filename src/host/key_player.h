#pragma once
// Plays a key script on the machine's virtual clock. Each token comes one key gap after
// the previous one has finished (a press at once, a hold or a wait after its time);
// the run is stopped a tail after the last (in the window it goes on). Everything is
// scheduled up front: when the program ends first, the machine stops running and the
// rest never happens.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "machine/machine.h"

namespace host {

struct ScriptTiming {
  machine::Nanoseconds key_gap_ns = 50 * machine::NS_PER_MS;
  std::optional<machine::Nanoseconds> tail_ns = 500 * machine::NS_PER_MS;  // none: no stop
};

// Writes a capture of the script; throws CaptureError when it cannot.
using CaptureWriter = std::function<void(const Capture&)>;

class KeyScriptPlayer {
 public:
  // `write` takes the captures; by default write_capture() of the machine's state.
  // Throws KeyScriptError for a script longer than the machine's clock can count.
  KeyScriptPlayer(machine::Machine& machine, const std::vector<KeyToken>& tokens, ScriptTiming timing,
                  CaptureWriter write = {});
  KeyScriptPlayer(const KeyScriptPlayer&) = delete;
  KeyScriptPlayer& operator=(const KeyScriptPlayer&) = delete;

  // Throws KeyScriptError for a script longer than the machine's clock can count, as
  // the constructor would: for a script that is to start later in the run.
  static void check_length(const std::vector<KeyToken>& tokens, ScriptTiming timing);

  // A capture of the script that could not be written; the run was stopped there.
  const std::optional<std::string>& failure() const { return failure_; }
  // The captures of the script whose time never came: the run had ended before.
  std::vector<Capture> missed_captures() const;

 private:
  // Schedules one token at `at_ns`; returns when it has finished.
  machine::Nanoseconds schedule(const KeyToken& token, machine::Nanoseconds at_ns);

  machine::Machine& machine_;
  ScriptTiming timing_;
  CaptureWriter write_;
  std::optional<std::string> failure_;
  struct ScriptCapture {
    Capture capture;
    bool came = false;
  };
  std::vector<ScriptCapture> captures_;
};

}  // namespace host
