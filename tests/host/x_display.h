#pragma once
// The window's tests on X displays of their own: an Xvfb server started and stopped,
// hervo started in the background, and what X says of its window.

#include <SDL_events.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/screen_window.h"
#include "support/xvfb.h"

// Last: its macros (None, Status, True) would reach into the headers above.
#include <X11/Xlib.h>

namespace host {

// hervo started in the background, its output in the folder's out.txt and err.txt.
struct Started {
  pid_t pid = -1;
  // Its exit status, or -1 when a signal ended it.
  int wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

inline Started start(const std::string& folder, const std::vector<std::string>& argv, const std::string& display = "") {
  Started started;
  started.pid = fork();
  if (started.pid != 0) return started;
  if (chdir(folder.c_str()) != 0) _exit(126);
  dup2(open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
  dup2(open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// X errors about a window that went away are answers here, not failures of the test.
inline int ignore_errors(Display*, XErrorEvent*) { return 0; }

// The top window whose title starts with HERVO, once it is shown; 0 when none is within a minute.
inline ::Window hervo_window(Display* display) {
  for (int tries = 0; tries < 6000; ++tries) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &name) && name && std::string(name).starts_with("HERVO") &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
          found = children[i];
        }
        if (name) XFree(name);
      }
      if (children) XFree(children);
    }
    if (found) return found;
    usleep(10'000);
  }
  return 0;
}

// The window's title as the window manager reads it (UTF-8).
inline std::string title_of(Display* display, ::Window window) {
  Atom name = XInternAtom(display, "_NET_WM_NAME", False), utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* bytes = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &left, &bytes) == Success &&
      bytes) {
    title.assign(reinterpret_cast<char*>(bytes), count);
    XFree(bytes);
  }
  return title;
}

// SDL learns of the window's new size from the server's answers.
inline SDL_Point settled_size(ScreenWindow& window, SDL_Point wanted) {
  SDL_Point size = window.size();
  for (int tries = 0; tries < 2000 && (size.x != wanted.x || size.y != wanted.y); ++tries) {
    usleep(10'000);
    SDL_PumpEvents();
    size = window.size();
  }
  return size;
}

}  // namespace host
