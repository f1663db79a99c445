// hervo: the selector on the emulated PC-9801, in a window or headless.
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "host/headless.h"
#include "host/options.h"
#include "host/progress_bar.h"
#include "host/song_export.h"
#include "host/start_timing.h"
#include "host/window.h"

// Parses the options, then hands over to one of three runs, whose result is the exit status. Help
// and version text goes to stdout, errors to stderr.
int main(int argc, char** argv) {
  host::StartTiming timing;
  std::vector<std::string> args(argv + 1, argv + argc);
  host::ParseResult parsed = host::parse_options(args);
  if (const auto* early = std::get_if<host::EarlyExit>(&parsed)) {
    (early->status == 0 ? std::cout : std::cerr) << early->message << "\n";
    return early->status;
  }
  const host::HostOptions& options = std::get<host::HostOptions>(parsed);
  // Tested before headless, because --export sets headless too and would otherwise start the
  // ordinary headless run.
  if (options.export_song) {
    return host::run_export(options, host::default_program(), std::cout, std::cerr, host::stderr_terminal());
  }
  timing.end_phase("options");
  if (options.headless) return host::run_headless(options, host::default_program(), std::cout, std::cerr);
  return host::run_window(options, host::default_program(), timing, std::cout, std::cerr);
}
