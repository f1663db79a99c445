#pragma once
// The file-list screen and the centre of the selector: entry, the polling loop with
// its key commands, and the way out.

namespace app {

void main_loop();

}  // namespace app
