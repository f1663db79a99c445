#pragma once
// The selector's entry: options, driver checks, the start and end sequence around the
// main loop, and the closing lines.

namespace app {

// Start-up results; each is also the process exit code.
constexpr int RESULT_OK = 0;
constexpr int RESULT_NO_MEMORY = 1;
constexpr int RESULT_NO_MXDRV = 2;
constexpr int RESULT_NO_ZINDO = 3;
constexpr int RESULT_BAD_MXDRV = 4;
constexpr int RESULT_BAD_ZINDO = 5;

constexpr unsigned MXDRV_SUPPORTED_VERSION = 206;
constexpr unsigned ZINDO_LOWEST_VERSION = 80;

int selector_main(int argc, char** argv);

// The selector as a DOS program: the run time's start around `selector_main`.
int selector_program();

}  // namespace app
