#pragma once
// A gain that moves to a new value in a straight line over a few samples instead of
// jumping, so a stop, a start or a volume change does not click.

#include <cstdint>

namespace machine::sound {

class Ramp {
 public:
  Ramp() = default;
  explicit Ramp(float value) : value_(value), target_(value) {}

  float value() const { return value_; }
  float target() const { return target_; }
  bool moving() const { return frames_left_ > 0; }

  void jump(float value) {
    value_ = target_ = value;
    frames_left_ = 0;
  }
  void move_to(float target, uint32_t frames) {
    target_ = target;
    frames_left_ = frames;
    if (frames == 0) value_ = target;
    step_ = frames ? (target - value_) / float(frames) : 0;
  }
  // The gain for the next sample.
  float next() {
    if (frames_left_ > 0 && --frames_left_ == 0) {
      value_ = target_;
    } else if (frames_left_ > 0) {
      value_ += step_;
    }
    return value_;
  }

 private:
  float value_ = 0;
  float target_ = 0;
  float step_ = 0;
  uint32_t frames_left_ = 0;
};

}  // namespace machine::sound
