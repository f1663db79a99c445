#pragma once
// KMXP, the outside player, as a DOS program: "KMXP -N NAME.KDD" shows the KDD
// file's text on the text screen, loads the song it names from the current directory
// into MXDRV and plays it. It returns when ESC is pressed, leaving the song playing,
// or when MXDRV reports that the song has ended (its end flag above 60h), so that a
// caller playing one song after another moves on; either way it first puts the text
// screen back as it found it. Written against the runtime alone, as any program of
// the machine could be.
//
// -N: the caller has sent the song's samples to ZINDO already. KMXP never sends
// samples itself, so the switch is accepted for the callers' command lines and
// changes nothing.

namespace machine::kmxp {

// Exit codes. Every failure is also told in one line on the text screen.
constexpr int EXIT_PLAYED = 0;
constexpr int EXIT_USAGE = 1;           // no KDD file named, or an unknown switch
constexpr int EXIT_KDD_UNREADABLE = 2;  // the KDD file cannot be opened or read
constexpr int EXIT_KDD_INVALID = 3;     // no end-of-text mark, or no song name after it
constexpr int EXIT_SONG_UNREADABLE = 4; // NAME.MDX cannot be opened or read
constexpr int EXIT_SONG_REFUSED = 5;    // MXDRV refused the song
constexpr int EXIT_NO_MXDRV = 6;        // MXDRV is not resident
constexpr int EXIT_NO_MEMORY = 7;       // DOS has no memory block for a file

int kmxp_main();

}  // namespace machine::kmxp
