/*
 * Passes stereo frames between two threads without a lock. Both counters only grow, and their
 * difference is the fill. Each side publishes its own counter with a release store after touching
 * the samples, and the other side's acquire load makes that work visible.
 */
#include "host/audio_ring.h"

#include <algorithm>
#include <thread>

namespace host {

AudioRing::AudioRing() : frames_(2 * CAPACITY_FRAMES) {}

size_t AudioRing::fill_frames() const { return size_t(written_.load() - read_.load()); }

void AudioRing::wait_played(std::chrono::milliseconds limit) const {
  constexpr std::chrono::milliseconds STEP{5};
  for (auto waited = std::chrono::milliseconds(0); fill_frames() > 0 && waited < limit; waited += STEP) {
    std::this_thread::sleep_for(STEP);
  }
}

void AudioRing::push(std::span<const int16_t> stereo) {
  uint64_t written = written_.load(std::memory_order_relaxed);
  uint64_t read = read_.load(std::memory_order_acquire);
  // When space runs short the newest frames are lost; push never moves read_, which belongs to
  // pull.
  size_t count = std::min(stereo.size() / 2, CAPACITY_FRAMES - size_t(written - read));
  for (size_t i = 0; i < count; ++i) {
    size_t at = size_t((written + i) % CAPACITY_FRAMES);
    frames_[2 * at] = stereo[2 * i];
    frames_[2 * at + 1] = stereo[2 * i + 1];
  }
  written_.store(written + count, std::memory_order_release);
}

void AudioRing::pull(std::span<int16_t> stereo) {
  size_t wanted = stereo.size() / 2;
  uint64_t written = written_.load(std::memory_order_acquire);
  uint64_t read = read_.load(std::memory_order_relaxed);
  size_t fill = size_t(written - read);
  if (!started_ && fill >= TARGET_FRAMES) started_ = true;
  size_t count = 0;
  if (started_) {
    if (fill > HIGH_FRAMES) {
      // With written at 10,000 and read at 6,000, 4,000 frames wait, so read jumps to 8,080.
      read = written - TARGET_FRAMES;
      fill = TARGET_FRAMES;
    }
    count = std::min(wanted, fill);
    for (size_t i = 0; i < count; ++i) {
      size_t at = size_t((read + i) % CAPACITY_FRAMES);
      stereo[2 * i] = frames_[2 * at];
      stereo[2 * i + 1] = frames_[2 * at + 1];
    }
    // A short pull returns to waiting, so playback resumes only with a full TARGET_FRAMES in hand.
    if (count < wanted) started_ = false;
  }
  std::fill(stereo.begin() + long(2 * count), stereo.end(), int16_t(0));
  read_.store(read + count, std::memory_order_release);
}

}  // namespace host
