#pragma once
// An X server of its own (Xvfb) for the tests and benches that open hervo's window.

#include <sys/types.h>

#include <string>

namespace test_support {

// Xvfb with one screen of `screen` (WxHxD) and no window manager, its pid in `server`;
// its display name, empty when it did not start.
std::string start_xvfb(const char* screen, pid_t& server);
void stop_xvfb(pid_t server);

}  // namespace test_support
