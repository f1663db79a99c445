#pragma once
// Text from outside (a song's title) made fit for one line of a terminal: what is not
// UTF-8 becomes U+FFFD, control codes (an escape sequence, a line feed) become spaces
// so they can neither move the cursor nor recolour the screen, and the width is
// counted in the terminal's columns: CJK and full-width forms take two, and so do
// the symbols a CJK terminal draws wide; combining marks none.

#include <string>
#include <string_view>

namespace host {

// The columns the text takes once made safe.
int terminal_columns(std::string_view utf8);

// The safe text in at most `columns` columns; cut short it ends with "…".
std::string terminal_fit(std::string_view utf8, int columns);

}  // namespace host
