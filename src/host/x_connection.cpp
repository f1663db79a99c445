#include "host/x_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace host {
namespace {

// Xlib calls its handlers for the whole process, so the mark is the process's too.
bool lost = false;

// Xlib's own handler prints a line of its own; the run says it in its terms.
int quiet(Display*) { return 0; }

// Returning, rather than exiting, leaves the display marked broken: Xlib's later calls
// on it fail without reaching the server.
void mark_lost(Display*, void*) { lost = true; }

// A request the server refused ends the process in Xlib's default too; one comes when
// the server goes while a window is drawn (its drawable gone first). The display is
// then no more use than a lost one.
int refused(Display*, XErrorEvent*) {
  lost = true;
  return 0;
}

}  // namespace

void watch_x_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(quiet);
  XSetErrorHandler(refused);
  XSetIOErrorExitHandler(info.info.x11.display, mark_lost, nullptr);
}

bool x_connection_lost() { return lost; }

}  // namespace host
