// The ring between the machine's sound and the audio device: it starts once 40 ms wait,
// starts again the same way after running dry, keeps the lag below 70 ms by dropping
// the oldest frames, and hands over whole frames in order across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/audio_ring.h"

namespace host {
namespace {

// Frame n holds n in the left channel and -n in the right (n below 32768).
std::vector<int16_t> counting(size_t first, size_t count) {
  std::vector<int16_t> frames;
  for (size_t n = first; n < first + count; ++n) {
    frames.push_back(int16_t(n % 32768));
    frames.push_back(int16_t(-int(n % 32768)));
  }
  return frames;
}

std::vector<int16_t> pull(AudioRing& ring, size_t frames) {
  std::vector<int16_t> out(2 * frames, 1);
  ring.pull(out);
  return out;
}

TEST(AudioRing, WaitsForTheTargetThenPlaysInOrder) {
  AudioRing ring;
  ring.push(counting(1, AudioRing::TARGET_FRAMES - 1));
  EXPECT_EQ(pull(ring, 256), std::vector<int16_t>(512, 0));
  EXPECT_EQ(ring.fill_frames(), AudioRing::TARGET_FRAMES - 1);
  ring.push(counting(AudioRing::TARGET_FRAMES, 1));
  EXPECT_EQ(pull(ring, 1000), counting(1, 1000));
  EXPECT_EQ(pull(ring, 920), counting(1001, 920));
  EXPECT_EQ(ring.fill_frames(), 0u);
}

TEST(AudioRing, RunningDryGivesSilenceAndWaitsForTheTargetAgain) {
  AudioRing ring;
  ring.push(counting(1, AudioRing::TARGET_FRAMES));
  pull(ring, AudioRing::TARGET_FRAMES - 10);
  std::vector<int16_t> expected = counting(AudioRing::TARGET_FRAMES - 9, 10);
  expected.resize(2 * 100, 0);
  EXPECT_EQ(pull(ring, 100), expected);
  ring.push(counting(5000, 100));
  EXPECT_EQ(pull(ring, 50), std::vector<int16_t>(100, 0));
  ring.push(counting(5100, AudioRing::TARGET_FRAMES));
  EXPECT_EQ(pull(ring, 50), counting(5000, 50));
}

TEST(AudioRing, MoreThanTheHighMarkDropsTheOldestDownToTheTarget) {
  AudioRing ring;
  ring.push(counting(1, AudioRing::HIGH_FRAMES));
  EXPECT_EQ(pull(ring, 10), counting(1, 10));
  ring.push(counting(AudioRing::HIGH_FRAMES + 1, 20));
  size_t newest = AudioRing::HIGH_FRAMES + 20;
  EXPECT_EQ(pull(ring, 10), counting(newest - AudioRing::TARGET_FRAMES + 1, 10));
  EXPECT_EQ(ring.fill_frames(), AudioRing::TARGET_FRAMES - 10);
}

TEST(AudioRing, WhatDoesNotFitIsDropped) {
  AudioRing ring;
  ring.push(counting(1, AudioRing::CAPACITY_FRAMES - 5));
  ring.push(counting(AudioRing::CAPACITY_FRAMES - 4, 100));
  EXPECT_EQ(ring.fill_frames(), AudioRing::CAPACITY_FRAMES);
}

// The machine pushing 10 ms pieces as its time runs, the device pulling 21 ms ones:
// every frame arrives whole, and in order.
TEST(AudioRing, FramesCrossTheThreadsWholeAndInOrder) {
  AudioRing ring;
  constexpr size_t PIECES = 300;
  std::atomic<bool> done = false;
  std::thread machine([&] {
    for (size_t i = 0; i < PIECES; ++i) {
      ring.push(counting(1 + 480 * i, 480));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
  });
  int previous = 0;
  size_t heard = 0;
  while (!done || ring.fill_frames() >= AudioRing::TARGET_FRAMES) {
    std::vector<int16_t> out = pull(ring, 1024);
    for (size_t i = 0; i < out.size(); i += 2) {
      ASSERT_EQ(out[i + 1], int16_t(-out[i]));
      if (out[i] == 0) continue;
      // Onward by one, or past the frames the ring dropped.
      int step = (out[i] - previous + 32768) % 32768;
      ASSERT_GE(step, 1);
      ASSERT_LE(step, int(AudioRing::CAPACITY_FRAMES) + 1);
      previous = out[i];
      ++heard;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(400));
  }
  machine.join();
  EXPECT_GT(heard, 10000u);
}

}  // namespace
}  // namespace host
