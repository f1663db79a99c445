#pragma once
// A sound source driven at exact virtual times: changes (register writes, notes) are
// queued with their time and applied in front of the first sample at or after it, so
// a write lands on the same sample however the rendering is cut into pieces.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "machine/core/clock.h"

namespace machine::sound {

// How many samples of a stream at `rate_hz` lie before `time_ns` (sample n stands at
// n / rate_hz seconds): the index of the sample a change at that time comes in front of.
constexpr uint64_t samples_before(Nanoseconds time_ns, uint32_t rate_hz) {
  unsigned __int128 scaled = static_cast<unsigned __int128>(time_ns) * rate_hz;
  return uint64_t((scaled + NS_PER_S - 1) / NS_PER_S);
}

template <typename Source>
class TimedSource {
 public:
  using Change = std::function<void(Source&)>;

  template <typename... Args>
  explicit TimedSource(uint32_t rate_hz, Args&&... args) : rate_hz_(rate_hz), source_(std::forward<Args>(args)...) {}

  uint64_t frames_rendered() const { return rendered_; }
  Source& source() { return source_; }

  // A change for a time already rendered takes the next sample; changes never pass
  // one another.
  void at(Nanoseconds time_ns, Change change) {
    uint64_t frame = std::max(samples_before(time_ns, rate_hz_), rendered_);
    if (!changes_.empty()) frame = std::max(frame, changes_.back().frame);
    changes_.push_back({frame, std::move(change)});
  }

  // A chip's register write at its time.
  void write(Nanoseconds time_ns, uint8_t reg, uint8_t value)
    requires requires(Source& s) { s.write(reg, value); }
  {
    at(time_ns, [reg, value](Source& s) { s.write(reg, value); });
  }

  // Runs `frames` more samples: `stretch(offset, count)` for each run of samples
  // between changes, with the changes applied in between.
  template <typename Stretch>
  void run(uint64_t frames, Stretch&& stretch) {
    uint64_t start = rendered_;
    uint64_t end = start + frames;
    for (;;) {
      while (!changes_.empty() && changes_.front().frame <= rendered_) {
        changes_.front().change(source_);
        changes_.pop_front();
      }
      if (rendered_ >= end) return;
      uint64_t until = changes_.empty() ? end : std::min(end, changes_.front().frame);
      stretch(size_t(rendered_ - start), size_t(until - rendered_));
      rendered_ = until;
    }
  }

  // Renders `frames` stereo frames of the source into `stereo`.
  template <typename Sample>
  void render(uint64_t frames, Sample* stereo) {
    run(frames, [&](size_t offset, size_t count) { source_.generate(stereo + 2 * offset, count); });
  }

  // Renders every sample before `time_ns` and appends them to `stereo`.
  template <typename Sample>
  void render_until(Nanoseconds time_ns, std::vector<Sample>& stereo) {
    uint64_t target = samples_before(time_ns, rate_hz_);
    if (target <= rendered_) return;
    size_t offset = stereo.size();
    stereo.resize(offset + 2 * size_t(target - rendered_));
    render(target - rendered_, stereo.data() + offset);
  }

 private:
  struct Pending {
    uint64_t frame;
    Change change;
  };

  uint32_t rate_hz_;
  Source source_;
  uint64_t rendered_ = 0;
  std::deque<Pending> changes_;
};

}  // namespace machine::sound
