// A whole run to the byte: the 16-part SKYRACE.MDX chosen from the demo library's list
// and played with every meter moving, its sound and its screen at the end. The meters
// draw between the driver's ticks and the vertical syncs, so any change in when the
// machine serves an interrupt, in what a platform call costs in virtual time or in
// what the GRCG stores shows here. The checksums were taken from a run of this machine;
// when one is meant to change, say why and take the new one.
#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <variant>

#include "host/headless.h"
#include "host/options.h"
#include "host/scripted_run.h"
#include "host_fixture.h"
#include "machine/core/sha1.h"

namespace host {
namespace {

class GoldenRun : public ScratchFolder {};

TEST_F(GoldenRun, TheSixteenPartSongSoundsAndLooksAsItAlwaysHas) {
  ParseResult parsed = parse_options({"--headless", std::string(HERVO_SOURCE_DIR) + "/demo", "--keys",
                                      "wait:300 RIGHT RIGHT DOWN RETURN wait:4000", "--wav", path("a.wav"),
                                      "--vram", path("v.raw")});
  ASSERT_TRUE(std::holds_alternative<HostOptions>(parsed));
  std::ostringstream out, errors;
  EXPECT_EQ(run_headless(std::get<HostOptions>(parsed), default_program(), out, errors), STATUS_STILL_RUNNING);
  EXPECT_EQ(errors.str(), "");
  const std::string wav = read("a.wav"), vram = read("v.raw");
  const auto bytes = [](const std::string& s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  EXPECT_EQ(machine::sha1_hex(bytes(wav)), "8edd398643b68a652f8ac0353e1091dccb2dc4ad");
  EXPECT_EQ(machine::sha1_hex(bytes(vram)), "662576da37e86bb59bc812a6f9afdff3d7fdb23e");
}

}  // namespace
}  // namespace host
