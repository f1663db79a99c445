#pragma once
// The three panel screens that paint over the right-hand panel while the now-playing
// panel and the meters stay live: the controller (f·6), the device selector (f·7) and
// the set-up screen (f·8). Each returns the screen to open next; run_screens opens
// them one after another, so switching among them never nests.

#include <cstdint>

#include "screens/next_screen.h"

namespace screens {

constexpr int CONTROLLER_ITEMS = 8;
constexpr int DEVICE_SELECTOR_ITEMS = 8;  // the parts A-H
constexpr int SETUP_ITEMS = 3;

// The item under each screen's cursor, kept between visits for the whole run.
extern uint8_t controller_cursor;
extern uint8_t devices_cursor;
extern uint8_t setup_cursor;

// Runs `first`, then whichever screen it returns, until one returns SCREEN_NONE.
void run_screens(NextScreen first);

// ZINDO's volumes, switches and effects, the 16-bit sample mode, MXDRV's fader speed
// and SSG volume. RETURN and ESC give SCREEN_NONE, f·7 SCREEN_DEVICES, f·8 SCREEN_SETUP.
NextScreen controller_screen();
// The devices of the parts A-H. An accepted RETURN and ESC give SCREEN_NONE, f·6
// SCREEN_CONTROLLER, f·8 SCREEN_SETUP.
NextScreen device_selector_screen();
// Auto play order, loop count and file sort. RETURN and ESC give SCREEN_NONE, f·6
// SCREEN_CONTROLLER, f·7 SCREEN_DEVICES.
NextScreen setup_screen();

// A value byte as the screens show it: below 128 three digits ("005"), FFh "ON", any
// other "OFF".
constexpr int VALUE_TEXT_BYTES = 4;
void format_value(uint8_t value, char (&text)[VALUE_TEXT_BYTES]);

}  // namespace screens
