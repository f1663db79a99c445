#include "host/headless.h"

#include <fstream>
#include <sstream>

#include "host/capture.h"
#include "host/key_player.h"
#include "app/entry.h"
#include "host/test_program.h"
#include "machine/core/sjis.h"
#include "machine/dos/dos.h"

namespace host {
namespace {

constexpr int STATUS_UNUSABLE = 2;
constexpr int STATUS_STILL_RUNNING = 3;

std::string read_key_script(const HostOptions& options) {
  if (options.keys_file.empty()) return options.keys;
  std::ifstream in(options.keys_file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw KeyScriptError("cannot read the key script " + options.keys_file);
  return text.str();
}

void write_end_captures(machine::Machine& machine, const HostOptions& options) {
  if (!options.screenshot_path.empty()) write_screenshot(machine, options.screenshot_path);
  if (!options.vram_path.empty()) write_vram(machine, options.vram_path);
  if (!options.dump_path.empty()) write_dump(machine, options.dump_path);
}

}  // namespace

machine::ProgramEntry default_program() { return app::selector_program; }

int run_headless(const HostOptions& options, const machine::ProgramEntry& program, std::ostream& out,
                 std::ostream& errors) {
  auto unusable = [&](const std::exception& error) {
    errors << "hervo: " << error.what() << "\n";
    return STATUS_UNUSABLE;
  };
  try {
    std::vector<KeyToken> tokens = parse_key_script(read_key_script(options));
    machine::Machine machine(options.machine);
    ScriptTiming timing{options.key_gap_ms * machine::NS_PER_MS, options.tail_ms * machine::NS_PER_MS};
    KeyScriptPlayer player(machine, tokens, timing);
    machine::RunResult result = machine.run_program(program, command_tail(options.program_args));
    out << machine::sjis_to_utf8(machine.dos().stdout_bytes()) << std::flush;
    if (player.failure()) throw CaptureError(*player.failure());
    write_end_captures(machine, options);
    return result.ended ? result.exit_code : STATUS_STILL_RUNNING;
  } catch (const KeyScriptError& error) {
    return unusable(error);
  } catch (const machine::ConfigError& error) {
    return unusable(error);
  } catch (const CaptureError& error) {
    return unusable(error);
  }
}

}  // namespace host
