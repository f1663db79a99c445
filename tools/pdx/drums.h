#pragma once
// Drum sounds made from oscillators, noise, filters and decays alone.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pdx {

enum class DrumKind { KICK, SNARE, HAT, TOM, CLAP, RIM, COWBELL, CRASH };

// What a kit line can set; each kind reads what it needs and has its own defaults.
struct DrumParams {
  int pitch_hz = 0;       // the main pitch (kick, snare, tom: the body; hats: the metal)
  int sweep_percent = 0;  // the pitch starts this much higher and falls to pitch_hz
  int decay_ms = 0;       // time constant of the fall of the level
  int length_ms = 0;      // the sample's length; the last few ms fade out
  int tone_percent = 0;   // tone against noise
  int level_percent = 0;  // peak level
  uint32_t seed = 1;      // of the noise
};

std::optional<DrumKind> drum_kind(std::string_view name);
DrumParams default_params(DrumKind kind);

// 16-bit samples at RATE_HZ, starting from silence and fading out to it.
std::vector<int16_t> synthesize(DrumKind kind, const DrumParams& params);

}  // namespace pdx
