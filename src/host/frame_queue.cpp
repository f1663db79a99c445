/*
 * Keeps interleaved samples in a deque that push fills at the back and pull empties from the
 * front, both under one mutex. playing_ lasts from one pull to the next and decides whether
 * samples are handed out or held back.
 */
#include "host/frame_queue.h"

#include <algorithm>

namespace host {

void FrameQueue::push(std::span<const int16_t> stereo) {
  std::lock_guard lock(mutex_);
  samples_.insert(samples_.end(), stereo.begin(), stereo.end());
  size_t limit = MAX_FRAMES * AUDIO_CHANNELS;
  if (samples_.size() > limit) samples_.erase(samples_.begin(), samples_.end() - ptrdiff_t(limit));
}

void FrameQueue::pull(std::span<int16_t> stereo) {
  std::lock_guard lock(mutex_);
  if (!playing_ && samples_.size() >= PRIME_FRAMES * AUDIO_CHANNELS) playing_ = true;
  size_t taken = playing_ ? std::min(stereo.size(), samples_.size()) : 0;
  std::copy_n(samples_.begin(), taken, stereo.begin());
  samples_.erase(samples_.begin(), samples_.begin() + ptrdiff_t(taken));
  std::fill(stereo.begin() + ptrdiff_t(taken), stereo.end(), int16_t(0));
  // A request for 512 samples with 300 left gets 300 and 212 zeros, then priming starts over. An
  // exact fit keeps playing.
  if (taken < stereo.size()) playing_ = false;
}

size_t FrameQueue::frames_waiting() const {
  std::lock_guard lock(mutex_);
  return samples_.size() / AUDIO_CHANNELS;
}

}  // namespace host
