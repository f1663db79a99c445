/*
 * Storage for the run's settings; the 16-bit sample limit starts off.
 */
#include "screens/settings.h"

namespace screens {

Settings settings;
uint8_t pcm16_count = 0;
bool pcm16_limited = false;

}  // namespace screens
