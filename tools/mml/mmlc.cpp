// mmlc: compiles a song in the MML text form to an MDX file.
//   mmlc SONG.mml -o SONG.MDX [--lengths]
#include <iostream>

#include <CLI/CLI.hpp>

#include "mml/compiler.h"
#include "mml/host_files.h"

// Exits with 1 when a file cannot be read or written or the source has a fault. The output is
// opened only after a successful compile, so a faulty source leaves an existing file untouched.
int main(int argc, char** argv) {
  CLI::App app("Compiles a song in the MML text form to an MDX file.");
  std::string source_path, output_path;
  bool lengths = false;
  app.add_option("source", source_path, "the MML source (UTF-8)")->required();
  app.add_option("-o,--output", output_path, "the MDX file to write")->required();
  app.add_flag("--lengths", lengths, "print each track's length in ticks");
  // This macro returns from main itself on bad arguments or a help request.
  CLI11_PARSE(app, argc, argv);

  std::optional<std::string> text = mml::read_host_file(source_path);
  if (!text) {
    std::cerr << "mmlc: cannot read " << source_path << "\n";
    return 1;
  }
  try {
    // The same file reader serves as the loader for includes.
    mml::CompiledSong song = mml::compile(*text, source_path, mml::read_host_file);
    if (!mml::write_host_file(output_path, song.mdx)) {
      std::cerr << "mmlc: cannot write " << output_path << "\n";
      return 1;
    }
    if (lengths) {
      for (const mml::CompiledTrack& track : song.tracks) {
        // Silent tracks get no line. A looping one prints, for example, "A: 192 ticks, then a loop
        // of 384".
        if (!track.length.used) continue;
        std::cout << track.name << ": " << track.length.intro_ticks << " ticks";
        if (track.length.loops) std::cout << ", then a loop of " << track.length.loop_ticks;
        std::cout << "\n";
      }
    }
  } catch (const mml::MmlError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
