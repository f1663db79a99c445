// The frames between the machine and the audio device: nothing plays until enough
// wait, they come out in order, running dry fills with silence and primes again, and
// too many drop the oldest.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "host/frame_queue.h"

namespace host {
namespace {

// `frames` stereo frames numbered from `first` (left and right the same number).
std::vector<int16_t> frames_from(int first, size_t frames) {
  std::vector<int16_t> stereo;
  for (size_t i = 0; i < frames; ++i) stereo.insert(stereo.end(), 2, int16_t(first + int(i)));
  return stereo;
}

std::vector<int16_t> pull(FrameQueue& queue, size_t frames) {
  std::vector<int16_t> stereo(frames * 2, int16_t(-1));
  queue.pull(stereo);
  return stereo;
}

TEST(FrameQueue, PlaysNothingUntilPrimedThenInOrder) {
  FrameQueue queue;
  queue.push(frames_from(1, FrameQueue::PRIME_FRAMES - 1));
  EXPECT_EQ(pull(queue, 4), std::vector<int16_t>(8, 0));
  EXPECT_EQ(queue.frames_waiting(), FrameQueue::PRIME_FRAMES - 1);
  queue.push(frames_from(int(FrameQueue::PRIME_FRAMES), 1));
  EXPECT_EQ(pull(queue, 3), frames_from(1, 3));
  // Once playing, it goes on below the mark.
  EXPECT_EQ(pull(queue, 2), frames_from(4, 2));
}

TEST(FrameQueue, RunningDryFillsWithSilenceAndPrimesAgain) {
  FrameQueue queue;
  queue.push(frames_from(1, FrameQueue::PRIME_FRAMES));
  pull(queue, FrameQueue::PRIME_FRAMES - 2);
  std::vector<int16_t> expected = frames_from(int(FrameQueue::PRIME_FRAMES) - 1, 2);
  expected.resize(8, 0);
  EXPECT_EQ(pull(queue, 4), expected);
  queue.push(frames_from(1, 10));
  EXPECT_EQ(pull(queue, 2), std::vector<int16_t>(4, 0)) << "waits to be primed again";
}

TEST(FrameQueue, TooManyWaitingDropTheOldest) {
  FrameQueue queue;
  queue.push(frames_from(0, FrameQueue::MAX_FRAMES));
  queue.push(frames_from(int(FrameQueue::MAX_FRAMES), 5));
  EXPECT_EQ(queue.frames_waiting(), FrameQueue::MAX_FRAMES);
  EXPECT_EQ(pull(queue, 1), frames_from(5, 1));
}

}  // namespace
}  // namespace host
