/*
 * Runs a program on the machine under a key script and turns the outcome into text, captures and
 * an exit status. The tokens from read_key_script serve twice: check_output_paths takes their
 * capture paths, and run_scripted hands them to a KeyScriptPlayer, either at once or when a
 * SongOpener reports the song open. Trouble leaves the run as an exception, which unless_unusable
 * turns into one line and a status.
 */
#include "host/scripted_run.h"

#include "host/capture.h"
#include "host/output_path.h"
#include "host/song_opener.h"
#include "machine/core/sjis.h"
#include "machine/dos/dos.h"
#include "machine/input_file.h"

namespace host {

void write_end_captures(const HostOptions& options, const CaptureWriter& write) {
  if (!options.screenshot_path.empty()) write(Capture{Capture::SCREENSHOT, options.screenshot_path});
  if (!options.vram_path.empty()) write(Capture{Capture::VRAM, options.vram_path});
  if (!options.dump_path.empty()) write(Capture{Capture::DUMP, options.dump_path});
}

std::vector<KeyToken> read_key_script(const HostOptions& options) {
  // A key file wins over keys given directly when the options hold both.
  if (options.keys_file.empty()) return parse_key_script(options.keys);
  return parse_key_script(machine::read_input_file("the key script", options.keys_file, KEY_SCRIPT_BYTES_MAX));
}

void check_output_paths(const HostOptions& options, const std::vector<KeyToken>& tokens) {
  // An empty path means that the output was not asked for, so it is not checked.
  for (const std::string* path :
       {&options.screenshot_path, &options.vram_path, &options.dump_path, &options.wav_path, &options.output_path}) {
    if (!path->empty()) check_output_path(*path);
  }
  for (const KeyToken& token : tokens) {
    if (const auto* capture = std::get_if<Capture>(&token)) check_output_path(capture->path);
  }
}

int run_scripted(machine::Machine& machine, const machine::ProgramEntry& program, const HostOptions& options,
                 const std::vector<KeyToken>& tokens, ScriptTiming timing, const CaptureWriter& write,
                 std::ostream& out, std::ostream& errors) {
  // With a song, the script goes on once the selector has opened it.
  std::optional<KeyScriptPlayer> player;
  // The player is built in place by whoever calls this, possibly from inside run_program. It stays
  // empty when the run ends before the song has been opened.
  auto play_script = [&] { player.emplace(machine, tokens, timing, write); };
  std::optional<SongOpener> opener;
  if (options.song) {
    // With a song the player is built in the middle of the run, so the script's length is checked
    // here, before the machine starts.
    KeyScriptPlayer::check_length(tokens, timing);
    opener.emplace(machine, song_dos_name(machine, *options.song), options.song->path, play_script);
  } else {
    play_script();
  }
  machine::RunResult result = machine.run_program(program, command_tail(options.program_args));
  // This comes before the failure checks, so what the program printed is shown even when the run
  // then ends in an exception.
  out << machine::sjis_to_utf8(machine.dos().stdout_bytes()) << std::flush;
  if (opener && opener->failure()) throw machine::ConfigError(*opener->failure());
  if (player && player->failure()) throw CaptureError(*player->failure());
  std::vector<Capture> missed;
  if (player) {
    missed = player->missed_captures();
  } else {
    // Without a player the script never began, so each capture in it counts as missed.
    for (const KeyToken& token : tokens)
      if (const auto* capture = std::get_if<Capture>(&token)) missed.push_back(*capture);
  }
  for (const Capture& capture : missed) {
    errors << "hervo: key script: '" << capture_token(capture) << "' not written: the run had ended before it\n";
  }
  write_end_captures(options, write);
  return result.ended ? result.exit_code : STATUS_STILL_RUNNING;
}

int unless_unusable(std::ostream& errors, const std::function<int()>& body) {
  auto unusable = [&](const std::exception& error) {
    errors << "hervo: " << error.what() << "\n";
    return STATUS_UNUSABLE;
  };
  // The kinds are caught one by one, so an exception of another type passes through to the caller.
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
