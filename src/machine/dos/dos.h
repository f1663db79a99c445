#pragma once
// MS-DOS on host folders: processes (PSP, environment, program segments), INT 21h as a
// table of small functions, the memory arena, the command interpreter that EXEC runs,
// and the defaults of the break (INT 23h, INT 06h) and critical-error (INT 24h)
// vectors. Its routines lie in DOS_SEGMENT.
//
// INT 21h (AH):
//   00h terminate                     3Bh change directory DS:DX
//   09h "$"-string DS:DX to stdout    3Dh open DS:DX, AL access (reading only)
//   0Eh select drive DL               3Eh close BX
//   19h current drive                 3Fh read BX, CX bytes to DS:DX
//   1Ah set DTA DS:DX                 42h seek BX, AL origin, CX:DX
//   25h set vector AL to DS:DX        47h current directory of DL to DS:SI
//   2Ch time of day                   48h/49h/4Ah allocate, free, resize blocks
//   2Fh get DTA                       4Bh exec (the command interpreter)
//   35h get vector AL                 4Ch exit AL
//   37h switch character              4Dh exit code of the last child
//                                     4Eh/4Fh find first / next
// Failures set carry with the DOS error code in AX; an unknown function gives 01h.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine/core/recent.h"
#include "machine/dos/arena.h"
#include "machine/dos/drives.h"
#include "machine/dos/find.h"
#include "machine/dos/process.h"
#include "machine/machine.h"

namespace machine::dos {

// The time DOS takes over one directory entry that a call reads.
constexpr Nanoseconds DIRECTORY_ENTRY_NS = 4'000;

class Dos {
 public:
  // Throws ConfigError for drives, a start path, attributes or an environment that
  // the machine cannot use.
  explicit Dos(Machine& machine);
  ~Dos();

  // Starts a process: PSP with the command tail, environment, program segments; runs
  // the entry until it returns or calls 4Ch. Called while a process runs, it runs a
  // child of it. A stop unwinds every process to the outermost call, which returns
  // with `ended` false and leaves the processes' state in place for the dump.
  RunResult run_process(ProgramEntry entry, std::string_view command_tail);
  runtime::ProgramSegments current_segments() const;

  // A program of the command interpreter, run for "COMMAND.COM /C NAME TAIL". Names
  // are matched without regard to case, with or without .COM or .EXE.
  void add_builtin(std::string name, ProgramEntry entry);

  // The drives as DOS sees them, for the host to find a host file by its DOS name.
  const Drives& drives() const { return drives_; }

  // What function 09h printed, as bytes (Shift-JIS).
  const std::string& stdout_bytes() const { return stdout_; }

  // {"drive", "cwd" (drive -> full path), "blocks" (held now), "blocks_at_exit" (what
  // the outermost program still held when it ended, null before), "exec" (every
  // command line run), "stdout" (UTF-8)}.
  nlohmann::json state_json() const;

 private:
  enum class Termination : uint8_t { NORMAL = 0, CTRL_C = 1, CRITICAL_ERROR = 2 };
  using Function = void (Dos::*)(Regs&);
  static void fail(Regs& r, uint16_t error) {
    r.ax = error;
    r.set_carry(true);
  }
  static const std::array<Function, 256>& functions();

  // dos.cpp: processes.
  // A new process, the child of the current one, in the arena; none when the arena
  // has no room for it.
  std::optional<uint16_t> create_process(std::string_view tail, const std::string& environment);
  // Runs the newest process from its entry to its end, which ends it.
  uint8_t run_current(ProgramEntry& entry);
  void end_process();
  void discard_stopped_processes();
  void set_up_arena(const std::string& environment);
  Process& process() { return *processes_.back(); }
  [[noreturn]] void terminate(uint8_t code, Termination how);

  // int21.cpp: the dispatcher and the functions that keep no state of their own.
  void int21(Regs& r);
  void terminate_program(Regs& r);  // 00h
  void print_string(Regs& r);       // 09h
  void set_dta(Regs& r);            // 1Ah
  void set_vector(Regs& r);         // 25h
  void get_time(Regs& r);           // 2Ch
  void get_dta(Regs& r);            // 2Fh
  void get_vector(Regs& r);         // 35h
  void switch_character(Regs& r);   // 37h
  void exit_program(Regs& r);       // 4Ch
  void child_exit_code(Regs& r);    // 4Dh
  void invalid_function(Regs& r);

  // paths.cpp: drives and directories.
  void select_drive(Regs& r);     // 0Eh
  void current_drive(Regs& r);    // 19h
  void change_directory(Regs& r); // 3Bh
  void get_directory(Regs& r);    // 47h
  // The path at `at` made absolute; none, with carry set, when it names no drive
  // (`invalid_drive_error`), cannot be a DOS path, or lies on a drive without a disk
  // (after asking the critical-error handler).
  std::optional<DosPath> path_argument(Regs& r, FarPtr at, bool wildcards, uint16_t invalid_drive_error);
  // A program's call has DOS read `entries` directory entries: that takes the
  // machine's time, and the interrupts that come meanwhile are served.
  void read_directory(size_t entries);

  // files.cpp
  void open_file(Regs& r);   // 3Dh
  void close_file(Regs& r);  // 3Eh
  void read_file(Regs& r);   // 3Fh
  void seek_file(Regs& r);   // 42h
  Handle* handle_argument(Regs& r);

  // find.cpp
  void find_first(Regs& r);  // 4Eh
  void find_next(Regs& r);   // 4Fh

  // blocks.cpp
  void allocate_memory(Regs& r);  // 48h
  void free_memory(Regs& r);      // 49h
  void resize_memory(Regs& r);    // 4Ah

  // command.cpp: EXEC and the command interpreter.
  void exec(Regs& r);  // 4Bh
  void run_command_line(std::string_view tail, const std::string& environment, Regs& r);

  // critical.cpp: the break and critical-error vectors.
  void install_default_vectors();
  // INT 24h for a drive without a disk, through the vector; the error the call then
  // fails with (a disk that is missing stays missing, whatever the handler answers).
  uint16_t drive_not_ready(uint8_t drive);

  Machine& machine_;
  Drives drives_;
  std::string environment_;  // the outermost program's
  uint32_t start_time_cs_ = 0;
  Arena arena_;
  std::vector<std::unique_ptr<Process>> processes_;
  int active_runs_ = 0;  // run_process and EXEC frames on the host's stack
  Searches searches_;
  std::map<std::string, ProgramEntry> builtins_;
  Recent<std::string> exec_lines_;
  std::optional<std::vector<Arena::Block>> blocks_at_exit_;
  std::string stdout_;
  std::vector<uint8_t> read_buffer_;
  uint8_t switch_char_ = '/';
  uint8_t last_exit_code_ = 0;
  Termination last_termination_ = Termination::NORMAL;
  Termination terminating_ = Termination::NORMAL;
  bool in_critical_error_ = false;
};

}  // namespace machine::dos
