#pragma once
// The interrupt vectors the selector takes for its run: the break keys, and INT F4h
// when it stands in for a missing ZINDO.

namespace app {

// Keeps INT 06h (STOP), then points INT 06h and INT 23h (Ctrl-C) at a handler that
// only returns. INT 23h is not kept: DOS restores it from the PSP at process end.
void install_break_guards();
void restore_stop_vector();

// Points INT F4h at `zindo_dummy` and makes its segment the ZINDO segment: every call
// returns AX = 0, function 12h with DX = the offset of a zero-filled work area of 128
// bytes preceded by 32 more.
void install_zindo_dummy();
void remove_zindo_dummy();

}  // namespace app
