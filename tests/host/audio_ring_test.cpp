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

// The machine pushing 10 ms pieces as fast as the ring takes them without dropping,
// the device pulling 21 ms ones on its own thread: every frame arrives whole, once and
// in order, however the two threads happen to be scheduled. The producer keeps the
// fill at or below the high mark, so the ring never drops, and ends with 40 ms of
// silence so that the device plays out the last frames.
TEST(AudioRing, FramesCrossTheThreadsWholeAndInOrder) {
  AudioRing ring;
  constexpr size_t PIECE_FRAMES = 480;
  constexpr size_t PIECES = 60;  // frame numbers stay below 32,768
  constexpr size_t FRAMES = PIECE_FRAMES * PIECES;
  // Only a ring that loses frames runs into this; a busy machine takes well under it.
  constexpr auto GIVE_UP_AFTER = std::chrono::seconds(120);
  std::atomic<bool> stop = false;
  auto push_when_room = [&](const std::vector<int16_t>& piece) {
    while (!stop && ring.fill_frames() + piece.size() / 2 > AudioRing::HIGH_FRAMES) std::this_thread::yield();
    ring.push(piece);
  };
  std::thread machine([&] {
    for (size_t i = 0; i < PIECES && !stop; ++i) push_when_room(counting(1 + PIECE_FRAMES * i, PIECE_FRAMES));
    push_when_room(std::vector<int16_t>(2 * AudioRing::TARGET_FRAMES, 0));
  });
  struct JoinAtExit {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~JoinAtExit() {
      stop = true;
      thread.join();
    }
  } join_at_exit{stop, machine};

  auto give_up_at = std::chrono::steady_clock::now() + GIVE_UP_AFTER;
  int previous = 0;
  bool whole_and_in_order = true;
  while (whole_and_in_order && size_t(previous) < FRAMES) {
    if (std::chrono::steady_clock::now() > give_up_at) {
      ADD_FAILURE() << "the device heard only " << previous << " of " << FRAMES << " frames";
      break;
    }
    std::vector<int16_t> out = pull(ring, 1008);
    for (size_t i = 0; i < out.size() && whole_and_in_order; i += 2) {
      if (out[i] == 0 && out[i + 1] == 0) continue;
      EXPECT_EQ(out[i + 1], int16_t(-out[i])) << "frame after " << previous;
      EXPECT_EQ(out[i], previous + 1);
      whole_and_in_order = out[i + 1] == int16_t(-out[i]) && out[i] == previous + 1;
      previous = out[i];
    }
  }
}

}  // namespace
}  // namespace host
