#include "host/scripted_run.h"

#include <fstream>
#include <sstream>

#include "host/capture.h"
#include "machine/core/sjis.h"
#include "machine/dos/dos.h"

namespace host {
namespace {

void write_end_captures(const HostOptions& options, const CaptureWriter& write) {
  if (!options.screenshot_path.empty()) write(Capture{Capture::SCREENSHOT, options.screenshot_path});
  if (!options.vram_path.empty()) write(Capture{Capture::VRAM, options.vram_path});
  if (!options.dump_path.empty()) write(Capture{Capture::DUMP, options.dump_path});
}

}  // namespace

std::vector<KeyToken> read_key_script(const HostOptions& options) {
  if (options.keys_file.empty()) return parse_key_script(options.keys);
  std::ifstream in(options.keys_file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw KeyScriptError("cannot read the key script " + options.keys_file);
  return parse_key_script(text.str());
}

int run_scripted(machine::Machine& machine, const machine::ProgramEntry& program, const HostOptions& options,
                 const std::vector<KeyToken>& tokens, ScriptTiming timing, const CaptureWriter& write,
                 std::ostream& out) {
  KeyScriptPlayer player(machine, tokens, timing, write);
  machine::RunResult result = machine.run_program(program, command_tail(options.program_args));
  out << machine::sjis_to_utf8(machine.dos().stdout_bytes()) << std::flush;
  if (player.failure()) throw CaptureError(*player.failure());
  write_end_captures(options, write);
  return result.ended ? result.exit_code : STATUS_STILL_RUNNING;
}

int unless_unusable(std::ostream& errors, const std::function<int()>& body) {
  auto unusable = [&](const std::exception& error) {
    errors << "hervo: " << error.what() << "\n";
    return STATUS_UNUSABLE;
  };
  try {
    return body();
  } catch (const KeyScriptError& error) {
    return unusable(error);
  } catch (const machine::ConfigError& error) {
    return unusable(error);
  } catch (const CaptureError& error) {
    return unusable(error);
  }
}

}  // namespace host
