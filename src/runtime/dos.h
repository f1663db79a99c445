#pragma once
// Thin wrappers over the MS-DOS calls (INT 21h) a program makes, as a C run time
// would offer them. Strings go to DOS through the transfer area in the program's data
// segment; results come back as DOS error codes (0 = success, else the code DOS put in
// AX with carry set).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/regs.h"

namespace runtime::dos {

constexpr uint16_t ERROR_INVALID_FUNCTION = 0x01;
constexpr uint16_t ERROR_FILE_NOT_FOUND = 0x02;
constexpr uint16_t ERROR_PATH_NOT_FOUND = 0x03;
constexpr uint16_t ERROR_TOO_MANY_OPEN_FILES = 0x04;
constexpr uint16_t ERROR_ACCESS_DENIED = 0x05;
constexpr uint16_t ERROR_INVALID_HANDLE = 0x06;
constexpr uint16_t ERROR_INSUFFICIENT_MEMORY = 0x08;
constexpr uint16_t ERROR_INVALID_BLOCK = 0x09;
constexpr uint16_t ERROR_BAD_ENVIRONMENT = 0x0A;
constexpr uint16_t ERROR_INVALID_ACCESS = 0x0C;
constexpr uint16_t ERROR_INVALID_DRIVE = 0x0F;
constexpr uint16_t ERROR_NO_MORE_FILES = 0x12;
// The critical-error handler answered "fail" (or the call failed on its own code 0).
constexpr uint16_t ERROR_FAIL_ON_INT24 = 0x53;

constexpr uint8_t ATTR_READ_ONLY = 0x01;
constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_SYSTEM = 0x04;
constexpr uint8_t ATTR_VOLUME = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_ARCHIVE = 0x20;

constexpr uint8_t SEEK_FROM_START = 0;
constexpr uint8_t SEEK_FROM_CURRENT = 1;
constexpr uint8_t SEEK_FROM_END = 2;

// INT 24h, the critical error, as DOS calls it: AH bit 7 clear for a disk error with
// the drive in AL, bits 3-5 the answers DOS allows; DI the error.
constexpr uint8_t CRITICAL_NOT_DISK = 0x80;
constexpr uint8_t CRITICAL_ALLOW_FAIL = 0x08;
constexpr uint8_t CRITICAL_ALLOW_RETRY = 0x10;
constexpr uint8_t CRITICAL_ALLOW_IGNORE = 0x20;
constexpr uint16_t CRITICAL_DRIVE_NOT_READY = 0x02;
// The handler's answer in AL.
constexpr uint8_t CRITICAL_IGNORE = 0;
constexpr uint8_t CRITICAL_RETRY = 1;
constexpr uint8_t CRITICAL_ABORT = 2;
constexpr uint8_t CRITICAL_FAIL = 3;

// What a run-time critical-error handler decides: one of DOS's answers, or to go
// straight back to the program with the DOS call failed and `error` as its result
// (a C run time's _hardretn).
struct CriticalAnswer {
  uint8_t action = CRITICAL_FAIL;
  bool return_to_program = false;
  uint16_t error = 0;
};
constexpr CriticalAnswer critical_answer(uint8_t action) { return {action, false, 0}; }
constexpr CriticalAnswer critical_return(uint16_t error) { return {CRITICAL_FAIL, true, error}; }
// Gets AX and DI as DOS passes them to INT 24h.
using CriticalErrorHandler = std::function<CriticalAnswer(uint16_t ax, uint16_t di)>;

struct TimeOfDay {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// What find first / find next leave in the DTA.
struct FindResult {
  uint8_t attrib = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t size = 0;
  char name[13] = {};
};

// 09h: prints the "$"-terminated string at `text` (in emulated memory).
void print_string(FarPtr text);
// 09h with a string of the program's own; a "$" is appended when it has none.
void print_string(const char* text);

uint8_t select_drive(uint8_t drive);  // 0Eh: 0 = A:; returns the number of drives
uint8_t current_drive();              // 19h
void set_dta(FarPtr dta);             // 1Ah
FarPtr get_dta();                     // 2Fh
void set_vector(uint8_t vector, FarPtr handler);  // 25h
FarPtr get_vector(uint8_t vector);                // 35h
TimeOfDay get_time();                             // 2Ch
uint8_t switch_char();                            // 37h AL = 0: the switch character ("/")

uint16_t chdir(const char* path);                               // 3Bh
uint16_t open(const char* path, uint8_t mode, uint16_t& handle);  // 3Dh
uint16_t close(uint16_t handle);                                // 3Eh
uint16_t read(uint16_t handle, FarPtr buffer, uint16_t count, uint16_t& read_bytes);  // 3Fh
uint16_t seek(uint16_t handle, uint8_t origin, int32_t offset, uint32_t& position);   // 42h
// 47h: drive 0 = the current one, 1 = A:; `path` gets at most 64 bytes with the NUL,
// without drive letter and leading "\".
uint16_t getcwd(uint8_t drive, char path[64]);

uint16_t alloc(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);  // 48h
uint16_t free(uint16_t segment);                                           // 49h
uint16_t resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);  // 4Ah

// 4Bh AL = 0: runs `program` with the command tail `tail` (without length byte and CR)
// and the caller's environment.
uint16_t exec(const char* program, const char* tail);

[[noreturn]] void exit(uint8_t code);  // 4Ch

// Points INT 24h at `handler`; DOS puts the vector back when the process ends. A
// handler's critical_return() makes the wrapper that met the error return at once
// with that code (ERROR_FAIL_ON_INT24 for code 0, which would read as success); a DOS
// call made with int86 directly gets "fail" instead.
void set_critical_error_handler(CriticalErrorHandler handler);

uint16_t find_first(const char* pattern, uint16_t attrib);  // 4Eh, result in the DTA
uint16_t find_next();                                    // 4Fh
FindResult read_find_result(FarPtr dta);

// The C run time's view of the program's start: the command tail from the PSP and the
// environment block it points at.
std::string command_tail();
// Copies the value of NAME (case as written) into `value`, NUL-terminated and cut to
// `size` bytes; false when the variable is not set.
bool get_env(const char* name, char* value, size_t size);

}  // namespace runtime::dos
