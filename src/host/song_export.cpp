/*
 * Records one song by letting the selector play it, with no key script. The paths and the song are
 * checked first; then SignalStop, ExportRecorder and SongOpener are set up around a single
 * run_program call. The opener types the keys that open the song, and its callback starts the
 * recorder. After the run the failures are sorted out before the recording is finished.
 */
#include "host/song_export.h"

#include "host/capture.h"
#include "host/export_recorder.h"
#include "host/scripted_run.h"
#include "host/signal_stop.h"
#include "host/song_opener.h"
#include "machine/core/sjis.h"
#include "machine/dos/dos.h"
#include "machine/input_file.h"
#include "machine/mxdrv/song.h"

namespace host {
namespace {

// A .MDX that MXDRV would refuse is told before anything runs, as no song.
void check_playable(const SongFile& song, const std::string& dos_name) {
  // A .KDD song is not parsed here and goes to the selector as it is.
  if (!dos_name.ends_with(".MDX")) return;
  std::string bytes = machine::read_input_file("the song", song.path, machine::MXDRV_BUFFER_BYTES_MAX);
  if (!machine::mxdrv::parse_song(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))) {
    throw machine::ConfigError("the song " + song.path + ": not an MDX song MXDRV can play");
  }
}

}  // namespace

int run_export(const HostOptions& options, const machine::ProgramEntry& program, std::ostream& out,
               std::ostream& errors, Terminal terminal) {
  return unless_unusable(errors, [&] {
    // There are no script tokens, so the paths checked are those of the options.
    check_output_paths(options, {});
    machine::Machine machine(options.machine);
    if (!machine.mxdrv()) throw machine::ConfigError("--export: MXDRV is needed to play the song (--mxdrv none)");
    std::string dos_name = song_dos_name(machine, *options.song);
    check_playable(*options.song, dos_name);
    SignalStop signals(machine);
    ExportRecorder recorder(machine, {options.output_path, options.loops, options.fade_s}, errors, std::move(terminal));
    // The callback holds a reference to the recorder, so the recorder must be declared first: it
    // is then also destroyed after the opener.
    SongOpener opener(machine, dos_name, options.song->path, [&recorder] { recorder.begin(); });
    machine::RunResult result = machine.run_program(program, command_tail(options.program_args));
    out << machine::sjis_to_utf8(machine.dos().stdout_bytes()) << std::flush;
    // The opener's failure is told first, since it also stops the run and the recorder was then
    // never started.
    if (opener.failure()) throw machine::ConfigError(*opener.failure());
    if (recorder.failure()) throw machine::ConfigError("--export: " + *recorder.failure());
    // A program that ended by itself counts as a failure here, even with exit code 0.
    if (result.ended) {
      throw machine::ConfigError("--export: the selector ended with exit code " + std::to_string(result.exit_code) +
                                 " before the song was recorded");
    }
    // Finishing comes before the signal check, so a run stopped by a signal still has its
    // recording finished.
    recorder.finish();
    if (signals.received()) return signals.status();
    if (recorder.cut_short()) {
      errors << "hervo: --export: the song played on past " << EXPORT_LENGTH_MAX_NS / machine::NS_PER_S / 3600
             << " hours; " << options.output_path << " ends there\n";
    }
    write_end_captures(options, [&machine](const Capture& capture) { write_capture(machine, capture); });
    return 0;
  });
}

}  // namespace host
