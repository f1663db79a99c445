#include "host/x_frame.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>

namespace host {
namespace {

// A window manager answers a request for the frame at once; one that is busy gets this
// long before the window opens as if it had none.
constexpr std::chrono::milliseconds ANSWER_WITHIN{1000};
constexpr useconds_t POLL_US = 5'000;

// The 32-bit items of `window`'s property, or nullptr; the caller frees them.
long* property(Display* display, ::Window window, Atom name, Atom type, unsigned long& count) {
  Atom actual = 0;
  int format = 0;
  unsigned long left = 0;
  unsigned char* items = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 4096, False, type, &actual, &format, &count, &left, &items) !=
          Success ||
      !items || format != 32) {
    if (items) XFree(items);
    count = 0;
    return nullptr;
  }
  return reinterpret_cast<long*>(items);
}

bool supports(Display* display, Atom request) {
  unsigned long count = 0;
  long* atoms = property(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM,
                         count);
  bool found = false;
  for (unsigned long i = 0; i < count && !found; ++i) found = Atom(atoms[i]) == request;
  if (atoms) XFree(atoms);
  return found;
}

}  // namespace

FrameExtents frame_extents(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  ::Window xwindow = info.info.x11.window;
  Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (!supports(display, request)) return {};

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xwindow;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  // Read, not waited for as an event: the window's events are SDL's.
  auto until = std::chrono::steady_clock::now() + ANSWER_WITHIN;
  do {
    unsigned long count = 0;
    long* sides = property(display, xwindow, extents, XA_CARDINAL, count);
    if (sides && count == 4) {
      FrameExtents frame{int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3])};
      XFree(sides);
      return frame;
    }
    if (sides) XFree(sides);
    usleep(POLL_US);
  } while (std::chrono::steady_clock::now() < until);
  return {};
}

}  // namespace host
