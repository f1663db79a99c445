// The board's voices: the notes MXDRV plays on the PCM parts, as the switches let them
// sound, handed to the listeners with their virtual time.
#include <algorithm>
#include <cmath>

#include "machine/zindo/zindo.h"

namespace machine::zindo {

namespace {

constexpr double OUTPUT_STEP_DB = 2.0;

bool is_part(int pcm_part) { return pcm_part >= 0 && pcm_part < PCM_PARTS; }

}  // namespace

float output_level_gain(uint8_t level) {
  if (level == 0) return 0;
  int below_full = OUTPUT_LEVEL_FULL - std::min(level, OUTPUT_LEVEL_FULL);
  return float(std::pow(10.0, -below_full * OUTPUT_STEP_DB / 20.0));
}

bool Zindo::part_plays(int pcm_part) const { return pcm_part == 0 || (switches_.low & 1); }

uint8_t Zindo::heard_volume(const Part& part) const { return switches_.high & 1 ? part.volume : PCM8_UNITY; }

void Zindo::emit(PcmEvent event) {
  event.time_ns = machine_.clock().now_ns();
  for (const Listener& listener : listeners_) listener(event);
}

void Zindo::sample_changed(int slot) { emit({.kind = PcmEvent::SAMPLE, .slot = slot}); }

uint32_t played_frames(uint32_t frames, bool short_lengths) {
  constexpr uint32_t CODES_PER_BYTE = 2;
  constexpr uint32_t LENGTH_MAX = 0xFF00;
  if (!short_lengths) return frames;
  uint64_t bytes = (uint64_t(frames) * SOURCE_RATE_HZ + SLOT_RATE_HZ) / (CODES_PER_BYTE * SLOT_RATE_HZ);
  uint64_t kept = std::min<uint64_t>(bytes & 0xFFFF, LENGTH_MAX);
  if (kept == bytes) return frames;
  uint64_t kept_frames = (kept * CODES_PER_BYTE * SLOT_RATE_HZ + SOURCE_RATE_HZ - 1) / SOURCE_RATE_HZ;
  return uint32_t(std::min<uint64_t>(frames, kept_frames));
}

void Zindo::play_note(int pcm_part, uint8_t note, const PcmNote& how) {
  if (!is_part(pcm_part) || !part_plays(pcm_part)) return;
  Part& part = parts_[size_t(pcm_part)];
  int slot = FIRST_SLOT + note;
  const Sample* sample = samples_.sample(slot);
  uint32_t frames = sample && sample->bits ? uint32_t(sample->data.size() / (sample->bits / 8)) : 0;
  frames = played_frames(frames, how.short_lengths);
  if (frames == 0 || !samples_.play(slot)) {
    // A slot without a sample: the voice falls silent rather than go on with the last.
    stop_note(pcm_part);
    return;
  }
  part = {true, how.volume, how.pan};
  emit({.kind = PcmEvent::NOTE_ON,
        .voice = pcm_part,
        .slot = slot,
        .volume = heard_volume(part),
        .pan = how.pan,
        .speed = RATE_SPEED[how.rate & 7],
        .frames = frames});
}

void Zindo::stop_note(int pcm_part) {
  if (!is_part(pcm_part) || !parts_[size_t(pcm_part)].sounding) return;
  parts_[size_t(pcm_part)].sounding = false;
  emit({.kind = PcmEvent::NOTE_OFF, .voice = pcm_part});
}

// The voices that sound hear the switches at once: a volume-control change moves
// their level, multi channel off silences Q-W.
void Zindo::apply_switches() {
  for (int pcm_part = 0; pcm_part < PCM_PARTS; ++pcm_part) {
    const Part& part = parts_[size_t(pcm_part)];
    if (!part.sounding) continue;
    if (part_plays(pcm_part)) {
      emit({.kind = PcmEvent::LEVEL, .voice = pcm_part, .volume = heard_volume(part), .pan = part.pan});
    } else {
      stop_note(pcm_part);
    }
  }
}

}  // namespace machine::zindo
