// pdxgen: synthesises the drum kit of a kit file and writes it as a PDX bank.
//   pdxgen KIT -o BANK.PDX
#include <iostream>

#include <CLI/CLI.hpp>

#include "mml/error.h"
#include "mml/host_files.h"
#include "pdx/bank.h"

int main(int argc, char** argv) {
  CLI::App app("Synthesises the drum kit of a kit file and writes it as a PDX bank.");
  std::string kit_path, output_path;
  app.add_option("kit", kit_path, "the kit file: entry, sound and settings per line")->required();
  app.add_option("-o,--output", output_path, "the PDX file to write")->required();
  CLI11_PARSE(app, argc, argv);

  std::optional<std::string> text = mml::read_host_file(kit_path);
  if (!text) {
    std::cerr << "pdxgen: cannot read " << kit_path << "\n";
    return 1;
  }
  try {
    std::vector<uint8_t> bank = pdx::pdx_bytes(pdx::encode_kit(pdx::parse_kit(*text, kit_path)));
    if (!mml::write_host_file(output_path, bank)) {
      std::cerr << "pdxgen: cannot write " << output_path << "\n";
      return 1;
    }
  } catch (const mml::MmlError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
