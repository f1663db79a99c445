#pragma once
// The machine's own test program, a DOS program written against the runtime alone.
//
// It sets a 16-colour palette (colour c: blue, red, green from its bits 0-2, bright with
// bit 3; colour 8 a dark grey), clears the graphics screen to colour 1 and draws, through
// the GRCG:
//   - a frame in colour 15, one dot wide, at x 0-639, y 88-375 (read-modify-write)
//   - eight bars of colours 8-15, 80 dots wide each, at y 112-303 (tile write)
//   - eight bars of colours 0-7, at y 320-351
// It writes TEST_PROGRAM_BANNER and TEST_PROGRAM_PROMPT on the text screen through
// INT DCh, puts "漢字" (white) at text row 23, column 2, and "HERVO" reversed in
// yellow at column 8, straight into text VRAM, and prints TEST_PROGRAM_STDOUT with
// DOS 09h. Then it polls INT 18h 05h for keys, writing "KEY xxxx" (the key word) on the
// text screen for each: ESC ends it with the number of other keys read before it as
// exit code (0 or 1), a second key that is not ESC with its scan code ("A B" gives 2Dh).

namespace host {

// The line printed through DOS, in Shift-JIS.
inline constexpr char TEST_PROGRAM_STDOUT[] = "HERVO \x83\x65\x83\x58\x83\x67 ok\r\n";
inline constexpr char TEST_PROGRAM_BANNER[] = "HERVO machine test program";
inline constexpr char TEST_PROGRAM_PROMPT[] = "Press two keys, or ESC";

int test_program();

}  // namespace host
