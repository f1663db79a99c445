#pragma once
// What the DOS tests share: machines on fixture folders, a program's own buffers, and
// a search run to its end.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/machine.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"
#include "support/temp_folder.h"

namespace machine::dos::test {

using hervo::test::TempFolder;
using runtime::FarPtr;
using runtime::Regs;
namespace rd = runtime::dos;

inline MachineConfig config_with(std::map<char, std::string> drives) {
  MachineConfig config;
  config.drives = std::move(drives);
  return config;
}

// Runs `body` as the program and expects it to come to its end.
template <class Body>
RunResult run(Machine& m, Body body, std::string_view tail = "") {
  RunResult result = m.run_program(
      [&] {
        body();
        return 0;
      },
      tail);
  EXPECT_TRUE(result.ended);
  return result;
}

// A place in the program's data segment past the transfer area.
inline FarPtr data_at(uint16_t offset) { return {runtime::program_segments().data, offset}; }

struct Found {
  std::string name;
  uint8_t attrib;
  friend bool operator==(const Found&, const Found&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << f.name << "/" << std::hex << int(f.attrib);
}

// Every entry a search for `pattern` gives, in order, with the DTA at `dta`.
inline std::vector<Found> find_all(const char* pattern, uint16_t attrib, FarPtr dta = data_at(0x3000)) {
  std::vector<Found> found;
  rd::set_dta(dta);
  for (uint16_t error = rd::find_first(pattern, attrib); error == 0; error = rd::find_next()) {
    rd::FindResult result = rd::read_find_result(dta);
    found.push_back({result.name, result.attrib});
  }
  return found;
}

inline std::vector<std::string> names(const std::vector<Found>& found) {
  std::vector<std::string> list;
  for (const Found& f : found) list.push_back(f.name);
  return list;
}

// A call of INT 21h with AH = `function` and the rest of `r`.
inline Regs dos_call(uint8_t function, Regs r = {}) {
  r.set_ah(function);
  runtime::int86(0x21, r);
  return r;
}

inline std::string cwd(uint8_t drive) {
  char path[64];
  uint16_t error = rd::getcwd(drive, path);
  return error ? "error " + std::to_string(error) : std::string(path);
}

}  // namespace machine::dos::test
