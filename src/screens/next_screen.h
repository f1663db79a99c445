#pragma once
// What a panel screen returns: the screen to open next, or none (back to the list).

namespace screens {

enum class NextScreen { SCREEN_NONE, SCREEN_CONTROLLER, SCREEN_DEVICES, SCREEN_SETUP };

}  // namespace screens
