#pragma once
// A machine for the selector's file readers: drive A: is a scratch host folder into
// which each input is written as a file, and the selector's code runs on the machine
// as a DOS program, with the drivers found as the selector's start finds them.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "machine/machine.h"

namespace fuzz {

class FuzzMachine {
 public:
  FuzzMachine() : folder_(make_folder()), machine_(config(folder_)) {}
  ~FuzzMachine() { std::filesystem::remove_all(folder_); }
  FuzzMachine(const FuzzMachine&) = delete;
  FuzzMachine& operator=(const FuzzMachine&) = delete;

  machine::Machine& machine() { return machine_; }

  void write(const char* name, const uint8_t* data, size_t size) {
    std::ofstream file(folder_ / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }

  // Runs `body` as a program with both drivers bound.
  void run(const std::function<void()>& body) {
    machine_.run_program(
        [&] {
          drivers::mxdrv_version();
          drivers::mxdrv_work = drivers::mxdrv_work_area();
          drivers::zindo_version = drivers::pcm_version();
          drivers::pcm_work = drivers::pcm_work_area();
          body();
          return 0;
        },
        "");
  }

 private:
  static std::filesystem::path make_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hervo-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    return pattern;
  }
  static machine::MachineConfig config(const std::filesystem::path& folder) {
    machine::MachineConfig c;
    c.drives['A'] = folder.string();
    return c;
  }

  std::filesystem::path folder_;
  machine::Machine machine_;
};

}  // namespace fuzz
