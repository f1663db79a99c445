#pragma once
// ZINDO, the resident PCM driver (INT F4h).

#include <cstdint>

#include <nlohmann/json.hpp>

#include "machine/machine.h"

namespace machine::zindo {

class Zindo {
 public:
  explicit Zindo(Machine& machine);

  // MXDRV plays note `note` on PCM part `pcm_part` (0 = P ... 7 = W): slot 100 + note.
  void play_note(int pcm_part, uint8_t note);

  nlohmann::json state_json() const;
};

}  // namespace machine::zindo
