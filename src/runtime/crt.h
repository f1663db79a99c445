#pragma once
// The C run time's start of a DOS program: the command tail of the PSP split into
// arguments, the program's main called with them, and its result handed to DOS's
// process exit (function 4Ch), so the exit code equals the result.

namespace runtime {

using MainFunction = int (*)(int argc, char** argv);

[[noreturn]] void crt_start(MainFunction main, const char* program_name);

}  // namespace runtime
