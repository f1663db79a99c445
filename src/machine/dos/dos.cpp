// Processes: the outermost program and its children, their memory and their end.
#include "machine/dos/dos.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "machine/core/sjis.h"
#include "machine/dos/guest_memory.h"

namespace machine::dos {

namespace {

// A000h paragraphs of 16 bytes make 640 KiB.
constexpr uint16_t CONVENTIONAL_END_PARAGRAPH = 0xA000;
constexpr uint32_t PARAGRAPHS_PER_KIB = 64;
constexpr uint32_t CENTISECONDS_PER_DAY = 24 * 60 * 60 * 100;

// A configured time wins over the host's clock and must lie below 8,640,000; without one the
// host's local time of day is taken.
uint32_t start_time_cs(const MachineConfig& config) {
  if (config.start_time_cs) {
    if (*config.start_time_cs >= CENTISECONDS_PER_DAY)
      throw ConfigError("start time " + std::to_string(*config.start_time_cs) + ": beyond one day in 1/100 s");
    return *config.start_time_cs;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // 01:02:03.45 gives ((1 * 60 + 2) * 60 + 3) * 100 + 45 = 372345.
  return uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + now.tv_nsec / 10'000'000);
}

// Rounds up: 16 bytes take 1 paragraph, 17 take 2, none take 0.
uint16_t paragraphs_for(size_t bytes) { return uint16_t((bytes + 15) / 16); }

}  // namespace

Dos::Dos(Machine& machine)
    : machine_(machine),
      drives_(
          machine.config(), [&machine](const std::string& text) { machine.note(text); },
          [this](size_t entries) { read_directory(entries); }),
      environment_(environment_block(machine.config().env)),
      start_time_cs_(start_time_cs(machine.config())) {
  install_default_vectors();
}

Dos::~Dos() = default;

// The resident drivers take their memory while the machine powers on, so the arena
// is laid out when the first program starts: its environment and program, then as
// much free memory as the configuration asks for, up to the end of conventional
// memory. The largest block free for the program is then mem_kib KiB.
void Dos::set_up_arena(const std::string& environment) {
  uint32_t first = machine_.resident_end();
  // Each block costs one paragraph beyond its contents, hence the two 1u terms. An environment of
  // 20 bytes takes 1 + 2 paragraphs, the program 1 + PROGRAM_PARAGRAPHS.
  uint32_t program = 1u + paragraphs_for(environment.size()) + 1u + PROGRAM_PARAGRAPHS;
  // The extra 1 goes with the free block that follows the program. The sum is 64 bits wide so that
  // a huge mem_kib is cut down by the min below instead of wrapping.
  uint64_t wanted = uint64_t{first} + program + 1 + uint64_t{machine_.config().mem_kib} * PARAGRAPHS_PER_KIB;
  uint32_t end = uint32_t(std::min<uint64_t>(wanted, CONVENTIONAL_END_PARAGRAPH));
  // The limit may eat into the free memory asked for, but not into the environment and program
  // themselves.
  if (first + program > end) throw ConfigError("no room for a program below A000h after the resident drivers");
  arena_.reset(uint16_t(first), uint16_t(end));
}

// Allocates both blocks before anything is written or pushed, so a failure leaves the arena and
// the process list as they were.
std::optional<uint16_t> Dos::create_process(std::string_view tail, const std::string& environment) {
  // The owner is the PSP's segment, which is not known yet; 0 holds the place until both blocks
  // exist.
  std::optional<uint16_t> env = arena_.allocate(paragraphs_for(environment.size()), 0, Arena::Kind::ENVIRONMENT);
  if (!env) return std::nullopt;
  std::optional<uint16_t> psp = arena_.allocate(PROGRAM_PARAGRAPHS, 0, Arena::Kind::PROGRAM);
  if (!psp) {
    arena_.release(*env);
    return std::nullopt;
  }
  // With both blocks owned by the PSP, one release_owned_by call frees them together with whatever
  // else the process owns.
  arena_.set_owner(*env, *psp);
  arena_.set_owner(*psp, *psp);
  Memory& memory = machine_.memory();
  write_bytes(memory, {*env, 0}, environment);
  // The block may hold what an earlier program left there, so it is cleared before the PSP is
  // written into it.
  std::memset(memory.ram(uint32_t{*psp} * 16), 0, uint32_t{PROGRAM_PARAGRAPHS} * 16);

  auto process = std::make_unique<Process>();
  process->psp = *psp;
  process->environment = *env;
  uint16_t code = uint16_t(*psp + PSP_PARAGRAPHS);
  process->segments = {*psp, code, uint16_t(code + SEGMENT_PARAGRAPHS), TRANSFER_OFFSET, TRANSFER_BYTES};
  process->dta = {*psp, PSP_COMMAND_TAIL};
  // Saved here, before run_current enables interrupts; end_process puts this value back.
  process->interrupts_enabled = machine_.cpu().interrupt_flag();
  // The new process is not on the list yet, so the last one is its parent. The outermost program
  // is its own parent.
  uint16_t parent = processes_.empty() ? *psp : processes_.back()->psp;
  write_psp(memory, machine_.cpu(), *process, parent, uint16_t(*psp + PROGRAM_PARAGRAPHS), tail);
  processes_.push_back(std::move(process));
  return psp;
}

uint8_t Dos::run_current(ProgramEntry& entry) {
  // Ends the process however its entry is left, except by a stop: a stopped machine
  // keeps every process as it stood, for the dump.
  struct Frame {
    Dos& dos;
    bool stopped = false;
    explicit Frame(Dos& d) : dos(d) { ++dos.active_runs_; }
    ~Frame() {
      --dos.active_runs_;
      if (!stopped) dos.end_process();
    }
  } frame(*this);
  // DOS starts a program with interrupts enabled, even from inside EXEC.
  machine_.cpu().set_interrupt_flag(true);
  uint8_t code = 0;
  Termination how = Termination::NORMAL;
  try {
    // Only the low byte survives: an entry that returns 256 ends with code 0.
    code = uint8_t(entry());
  } catch (const ProgramExit& exit) {
    code = exit.code;
    how = terminating_;
  } catch (const MachineStopped&) {
    // Tells the Frame to leave the process on the list. The run count still drops, which is how
    // the next run_process knows that it is outermost.
    frame.stopped = true;
    throw;
  }
  // Back to NORMAL, so that this cause cannot stick to a later exit.
  terminating_ = Termination::NORMAL;
  last_exit_code_ = code;
  last_termination_ = how;
  return code;
}

// Unwinds the host's stack to the nearest run_current, which takes the code from the exception and
// the cause from terminating_.
void Dos::terminate(uint8_t code, Termination how) {
  terminating_ = how;
  throw ProgramExit{code};
}

// Undoes create_process for the newest process. The blocks must be recorded before the release,
// and the vectors are restored while the PSP's memory still belongs to the process.
void Dos::end_process() {
  Process& ending = process();
  // Only the outermost program's end is recorded, and only its DATA blocks; its environment and
  // program blocks are no leftovers.
  if (processes_.size() == 1) {
    std::vector<Arena::Block> held;
    for (const Arena::Block& block : arena_.blocks())
      if (block.owner == ending.psp && block.kind == Arena::Kind::DATA) held.push_back(block);
    blocks_at_exit_ = std::move(held);
  }
  restore_kept_vectors(machine_.memory(), machine_.cpu(), ending.psp);
  arena_.release_owned_by(ending.psp);
  // Copied out because pop_back destroys the process that `ending` refers to.
  bool interrupts_enabled = ending.interrupts_enabled;
  processes_.pop_back();
  machine_.cpu().set_interrupt_flag(interrupts_enabled);
}

// Clears away what a stop left standing, so that the next outermost program finds the arena free
// of those processes' blocks.
void Dos::discard_stopped_processes() {
  for (const auto& stopped : processes_) arena_.release_owned_by(stopped->psp);
  processes_.clear();
}

RunResult Dos::run_process(ProgramEntry entry, std::string_view command_tail) {
  // Counts running frames instead of asking for an empty process list, since a stop leaves
  // processes on the list with no frame running.
  const bool outermost = active_runs_ == 0;
  std::string environment = environment_;
  if (outermost) {
    discard_stopped_processes();
    // Laid out once; later outermost runs use the same arena.
    if (!arena_.ready()) set_up_arena(environment_);
    // A child gets its parent's environment as it now stands in memory, with any changes the
    // parent made. If it cannot be read, the configured one serves.
    blocks_at_exit_.reset();
  } else if (std::optional<std::string> inherited = read_environment(machine_.memory(), process().environment)) {
    environment = *inherited;
  }
  if (!create_process(command_tail, environment)) throw ConfigError("no memory left for another program");
  runtime::PlatformBinding binding(machine_);
  try {
    return {true, run_current(entry)};
  } catch (const MachineStopped&) {
    // An inner call passes the stop on, so that the callers' entries unwind too; only the
    // outermost call turns it into a result.
    if (!outermost) throw;
    return {false, 0};
  }
}

runtime::ProgramSegments Dos::current_segments() const {
  return processes_.empty() ? runtime::ProgramSegments{} : processes_.back()->segments;
}

nlohmann::json Dos::state_json() const {
  auto blocks_json = [](const std::vector<Arena::Block>& blocks) {
    nlohmann::json list = nlohmann::json::array();
    for (const Arena::Block& block : blocks)
      if (block.kind == Arena::Kind::DATA) list.push_back({{"segment", block.segment}, {"paragraphs", block.paragraphs}});
    return list;
  };
  nlohmann::json cwd = nlohmann::json::object();
  for (uint8_t drive : drives_.mapped_drives()) {
    DosPath path{drive, drives_.current_directory(drive)};
    // The key is the bare drive, such as "A:", the value the full path.
    cwd[path.text().substr(0, 2)] = sjis_to_utf8(path.text());
  }
  nlohmann::json exec = nlohmann::json::array();
  for (const std::string& line : exec_lines_.items()) exec.push_back(sjis_to_utf8(line));
  // After a stopped run blocks_at_exit is null, since end_process did not run; the blocks still
  // held then show under "blocks".
  return {
      {"drive", DosPath{drives_.current(), {}}.text().substr(0, 2)},
      {"cwd", cwd},
      {"blocks", blocks_json(arena_.blocks())},
      {"blocks_at_exit", blocks_at_exit_ ? blocks_json(*blocks_at_exit_) : nlohmann::json(nullptr)},
      {"exec", exec},
      {"exec_count", exec_lines_.count()},
      {"stdout", sjis_to_utf8(stdout_)},
  };
}

}  // namespace machine::dos
