#pragma once
// SDL shows its windows on X through Xlib, and Xlib ends the process (with status 1)
// when the connection to the X server breaks or the server refuses a request. Watched,
// either only marks the connection lost: the run then ends in order, with everything it
// was asked to write, and says why.

#include <SDL_video.h>

namespace host {

// Watches the X connection under `window`; nothing for a window that is not on X.
void watch_x_connection(SDL_Window* window);
// The watched connection broke: nothing more can be shown, and SDL's own connections
// to the same server are not to be touched again.
bool x_connection_lost();

}  // namespace host
