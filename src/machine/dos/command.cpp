// EXEC and the machine's command interpreter. EXEC runs one program: COMMAND.COM,
// under any path. The interpreter takes "/C LINE" and runs the built-in program that
// the line's first word names, with the rest of the line as its command tail. Nothing
// reaches a host shell.
#include <algorithm>

#include "machine/dos/dos.h"
#include "machine/dos/guest_memory.h"
#include "machine/pc98/text_screen.h"
#include "runtime/dos.h"

namespace machine::dos {

using namespace runtime::dos;

namespace {

// The EXEC parameter block: environment segment (0: the caller's), command tail, two FCBs.
constexpr uint16_t EXEC_ENVIRONMENT = 0;
constexpr uint16_t EXEC_TAIL = 2;

constexpr std::string_view COMMAND_INTERPRETER = "COMMAND.COM";
constexpr std::string_view BAD_COMMAND = "Bad command or file name\r\n";

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return result;
}

// "A:\BIN\kmxp.com" -> "KMXP.COM"
std::string file_name(std::string_view path) {
  size_t slash = path.find_last_of("\\/:");
  return upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "A:\BIN\kmxp.com" -> "KMXP": what a built-in program is known by.
std::string program_key(std::string_view path) {
  std::string name = file_name(path);
  for (std::string_view ext : {".COM", ".EXE"})
    if (name.size() > ext.size() && name.ends_with(ext)) name.resize(name.size() - ext.size());
  return name;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

void Dos::add_builtin(std::string name, ProgramEntry entry) { builtins_[program_key(name)] = std::move(entry); }

void Dos::exec(Regs& r) {
  if (r.al() != 0) return fail(r, ERROR_INVALID_FUNCTION);
  Memory& memory = machine_.memory();
  std::optional<std::string> program = read_asciz(memory, r.ds_dx(), MAX_PATH_BYTES);
  if (!program || file_name(*program) != COMMAND_INTERPRETER) return fail(r, ERROR_FILE_NOT_FOUND);
  FarPtr block = r.es_bx();
  uint16_t environment_segment = read16(memory, block + EXEC_ENVIRONMENT);
  FarPtr tail_at{read16(memory, block + EXEC_TAIL + 2), read16(memory, block + EXEC_TAIL)};
  uint8_t length = std::min<uint8_t>(memory.read8(tail_at.linear()), MAX_TAIL_BYTES + 1);
  std::string tail = read_bytes(memory, tail_at + 1, length);
  tail = tail.substr(0, tail.find('\r'));
  std::optional<std::string> environment =
      read_environment(memory, environment_segment ? environment_segment : process().environment);
  if (!environment) return fail(r, ERROR_BAD_ENVIRONMENT);
  run_command_line(tail, *environment, r);
}

void Dos::run_command_line(std::string_view tail, const std::string& environment, Regs& r) {
  std::string_view text = skip_blanks(tail);
  bool one_command = text.size() >= 2 && (text[0] == char(switch_char_) || text[0] == '/') &&
                     (text[1] == 'c' || text[1] == 'C');
  last_exit_code_ = 0;
  last_termination_ = Termination::NORMAL;
  // Without /C the interpreter would wait for commands at its prompt; this one has
  // none, so it ends at once.
  if (!one_command) return;
  std::string line(skip_blanks(text.substr(2)));
  line.erase(line.find_last_not_of(" \t") + 1);
  if (line.empty()) return;
  exec_lines_.add(line);

  size_t word_end = std::min(line.find_first_of(" \t/"), line.size());
  std::string_view rest = std::string_view(line).substr(word_end);
  auto builtin = builtins_.find(program_key(line.substr(0, word_end)));
  if (builtin == builtins_.end()) {
    for (char c : BAD_COMMAND) machine_.text().put_char(uint8_t(c));
    last_exit_code_ = 1;
    return;
  }
  if (!create_process(rest, environment)) return fail(r, ERROR_INSUFFICIENT_MEMORY);
  ProgramEntry entry = builtin->second;
  run_current(entry);
}

}  // namespace machine::dos
