// The headless runner end to end: exit status, the files it writes at the end and in
// the middle of a key script, and the line it gives for what it cannot use.
#include <gtest/gtest.h>

#include <sstream>

#include "host/headless.h"
#include "host_fixture.h"
#include "machine/machine.h"
#include "runtime/cpu.h"

namespace host {
namespace {

int poll_forever() {
  for (;;) runtime::peek8(0, 0);
}

class Headless : public ScratchFolder {
 protected:
  Headless() { options.headless = true; }

  int run(const machine::ProgramEntry& program) {
    out.str("");
    errors.str("");
    return run_headless(options, program, out, errors);
  }

  HostOptions options;
  std::ostringstream out, errors;
};

TEST_F(Headless, StillRunningAtTheEndGivesStatus3AndWritesEverything) {
  options.screenshot_path = path("s.png");
  options.vram_path = path("v.raw");
  options.dump_path = path("d.json");
  EXPECT_EQ(run(poll_forever), 3);
  Png png = read_png("s.png");
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
  EXPECT_EQ(read("v.raw").size(), 256000u);
  nlohmann::json dump = read_json("d.json");
  EXPECT_EQ(dump["running"], true);
  EXPECT_TRUE(dump["exit_code"].is_null());
  EXPECT_EQ(errors.str(), "");
}

TEST_F(Headless, AProgramThatEndsGivesItsExitCodeAndDropsTheRestOfTheScript) {
  options.keys = "wait:10 dump:" + path("late.json");
  options.dump_path = path("d.json");
  EXPECT_EQ(run([] { return 7; }), 7);
  EXPECT_FALSE(exists("late.json"));
  nlohmann::json dump = read_json("d.json");
  EXPECT_EQ(dump["running"], false);
  EXPECT_EQ(dump["exit_code"], 7);
}

TEST_F(Headless, CapturesInTheScriptShowTheMachineAtThatMoment) {
  // Captures at 50 ms and at 250 ms; the program takes vector F0h at 150 ms (each
  // platform call costs its bit of virtual time).
  options.keys = "dump:" + path("early.json") + " vram:" + path("early.raw") + " wait:100 dump:" + path("late.json") +
                 " shot:" + path("late.png");
  options.dump_path = path("end.json");
  EXPECT_EQ(run([] {
              for (machine::Nanoseconds spent = 0; spent < 150 * machine::NS_PER_MS; spent += machine::PLATFORM_CALL_NS) {
                runtime::peek8(0, 0);
              }
              runtime::poke16(0, 0xF0 * 4, 0x1234);
              return poll_forever();
            }),
            3);
  nlohmann::json early = read_json("early.json");
  EXPECT_EQ(early["running"], true);
  EXPECT_EQ(early["vectors_changed"], nlohmann::json::array());
  EXPECT_EQ(read("early.raw").size(), 256000u);
  EXPECT_EQ(read_json("late.json")["vectors_changed"], nlohmann::json::array({"F0"}));
  EXPECT_EQ(read_png("late.png").width, 640);
  EXPECT_EQ(read_json("end.json")["vectors_changed"], nlohmann::json::array({"F0"}));
}

TEST_F(Headless, AnUnknownTokenIsNamedAndNothingRuns) {
  options.keys = "A wait:10 JUMP";
  options.dump_path = path("d.json");
  bool ran = false;
  EXPECT_EQ(run([&] {
              ran = true;
              return 0;
            }),
            2);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(exists("d.json"));
  EXPECT_EQ(errors.str(), "hervo: key script: unknown token: 'JUMP'\n");
}

TEST_F(Headless, TheKeyScriptCanComeFromAFile) {
  {
    std::ofstream script(path("keys.txt"));
    script << "wait:10\n  dump:" << path("d.json") << "\n";
  }
  options.keys_file = path("keys.txt");
  EXPECT_EQ(run(poll_forever), 3);
  EXPECT_TRUE(exists("d.json"));
  options.keys_file = path("missing.txt");
  EXPECT_EQ(run(poll_forever), 2);
  EXPECT_NE(errors.str().find("missing.txt"), std::string::npos) << errors.str();
}

TEST_F(Headless, AFileThatCannotBeWrittenIsNamedWithStatus2) {
  std::string unwritable = path("no/such/folder/s.png");
  options.screenshot_path = unwritable;
  EXPECT_EQ(run(poll_forever), 2);
  EXPECT_NE(errors.str().find(unwritable), std::string::npos) << errors.str();

  // In the script: the run stops there.
  options.screenshot_path.clear();
  options.keys = "dump:" + path("no/such/d.json") + " wait:10000";
  options.tail_ms = 100000;
  EXPECT_EQ(run(poll_forever), 2);
  EXPECT_NE(errors.str().find("no/such/d.json"), std::string::npos) << errors.str();
}

}  // namespace
}  // namespace host
