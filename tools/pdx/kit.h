#pragma once
// A drum kit in text form: which sound goes into which entry of the bank.
//
//   ; entry sound [setting=value ...]
//   45 kick  pitch=50 decay=120
//   54 hat   decay=150 length=600
//
// Sounds: kick snare hat tom clap rim cowbell crash. Settings: pitch (Hz), sweep (%),
// decay (ms), length (ms), tone (%), level (%), seed. A song's PCM note k plays entry k
// (o4 c is entry 45).

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "pdx/drums.h"

namespace pdx {

constexpr size_t BANK_ENTRIES = 96;

struct KitEntry {
  DrumKind kind = DrumKind::KICK;
  DrumParams params;
};

using Kit = std::array<std::optional<KitEntry>, BANK_ENTRIES>;

// Throws mml::MmlError with the line and column of a fault.
Kit parse_kit(std::string_view text, const std::string& file_name);

}  // namespace pdx
