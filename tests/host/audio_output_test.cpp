// The window's sound when no device can be had: nothing plays, and one line says so
// and names the way to run without sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "host/audio_output.h"

namespace host {
namespace {

struct Silence : FrameSource {
  void pull(std::span<int16_t> stereo) override { std::ranges::fill(stereo, int16_t(0)); }
};

TEST(AudioOutput, WithNoDeviceSaysSoInOneLineNamingMute) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-driver", 1), 0);
  Silence source;
  AudioOutput output(source);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(output.playing());
  EXPECT_NE(output.error().find("no audio device"), std::string::npos) << output.error();
  EXPECT_NE(output.error().find("--mute"), std::string::npos) << output.error();
  EXPECT_EQ(output.error().find('\n'), std::string::npos) << output.error();
}

}  // namespace
}  // namespace host
