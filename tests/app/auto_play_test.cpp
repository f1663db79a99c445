// Auto play with the whole selector running: the marked songs in the order of marking
// or at random, each until MXDRV has counted the set passes or the user moves on, the
// page turned to each song, and ESC leaving the song playing with every mark gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "app/auto_play.h"
#include "app/work_memory.h"
#include "machine/core/sha1.h"
#include "selector_session.h"
#include "support/mdx_builder.h"

namespace app {
namespace {

// A song of one track that loops after `pass_ticks` ticks at Timer B `timer_b`
// (a tick lasts 256 µs × (256 − B)).
std::vector<uint8_t> song_bytes(int number, int pass_ticks, uint8_t timer_b) {
  test_support::MdxBuilder song;
  char title[16];
  std::snprintf(title, sizeof title, "Song %d", number);
  song.title(title).voice(1);
  test_support::MdxTrack& track = song.track(0);
  track.tempo(timer_b).voice(1).loop_point();
  for (int left = pass_ticks; left > 0; left -= 256) track.note(test_support::NOTE_O4_A, std::min(left, 256));
  track.loop();
  return song.build();
}

// Timer B 200: 14.3 ms a tick, so a pass of 48 ticks lasts 0.69 s; a long pass of
// 1,024 ticks at Timer B 0 lasts 67 s, longer than any run here.
constexpr int SHORT_PASS_TICKS = 48;
constexpr int LONG_PASS_TICKS = 1024;

class AutoPlay : public testing::Test {
 protected:
  // Songs S00.MDX, S01.MDX, ... in the root of A:, entries 0, 1, ... of the list.
  void add_songs(int count, bool long_passes = false) {
    for (int i = 0; i < count; ++i) {
      std::vector<uint8_t> bytes = song_bytes(i, long_passes ? LONG_PASS_TICKS : SHORT_PASS_TICKS,
                                              long_passes ? 0 : 200);
      char name[16];
      std::snprintf(name, sizeof name, "S%02d.MDX", i);
      s.a.add_file(name, std::string(bytes.begin(), bytes.end()));
      sha1.push_back(machine::sha1_hex(bytes));
    }
  }

  // Marks the entries with SPACE in the given order, moving the cursor by RIGHT and
  // LEFT within the first page.
  void mark(std::initializer_list<int> indices) {
    for (int index : indices) {
      for (; cursor < index; ++cursor) s.press("RIGHT");
      for (; cursor > index; --cursor) s.press("LEFT");
      s.press("SPACE");
      ++cursor;
    }
  }

  std::vector<std::string> songs(std::initializer_list<int> indices) const {
    std::vector<std::string> out;
    for (int i : indices) out.push_back(sha1[size_t(i)]);
    return out;
  }
  std::vector<std::string> loads(const nlohmann::json& state) const {
    return state["mxdrv"]["loads"].get<std::vector<std::string>>();
  }
  size_t loads_now() { return s.m->mxdrv()->state_json()["loads"].size(); }

  // Every 20 ms: when MXDRV has taken one more song, a look at the list 200 ms later.
  void look_at_each_load(std::vector<ListLook>& looks, uint32_t until_ms) {
    for (uint32_t ms = 100; ms < until_ms; ms += 20) {
      s.at(ms, [this, &looks] {
        const size_t now = loads_now();
        if (now == loads_seen) return;
        loads_seen = now;
        looks.emplace_back();
        ListLook& look = looks.back();
        s.m->clock().schedule_in(200 * machine::NS_PER_MS, [this, &look] { look = s.take_look(); });
      });
    }
  }

  static bool any_marked(const filelist::FileList& list) {
    for (uint16_t i = 0; i < list.count; ++i)
      if (list.entries[i].flags & filelist::MARKED) return true;
    return false;
  }

  SelectorSession s;
  std::vector<std::string> sha1;
  int cursor = 0;
  size_t loads_seen = 0;
};

TEST_F(AutoPlay, OneMarkedSongStartsAndTheMainLoopGoesOnAtOnce) {
  add_songs(8, true);
  ListLook after;
  mark({5});
  s.press("RETURN RIGHT").look(after).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_EQ(loads(end), songs({5}));
  EXPECT_TRUE(end["mxdrv"]["playing"]);
  // RIGHT reached the main loop: the cursor went from the song to the next entry.
  EXPECT_EQ(after.list.cursor, 6);
  EXPECT_FALSE(any_marked(after.list));
  EXPECT_EQ(after.panel, expected_panel(after.list));
}

TEST_F(AutoPlay, SongsPlayInTheOrderOfMarkingAndTheCursorEndsOnTheLast) {
  add_songs(20);
  ListLook after;
  mark({7, 3, 12});
  // Each song's pass lasts 0.69 s.
  s.press("RETURN").wait_ms(3000).look(after).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_EQ(loads(end), songs({7, 3, 12}));
  EXPECT_TRUE(end["mxdrv"]["playing"]);
  EXPECT_FALSE(any_marked(after.list));
  EXPECT_EQ(after.list.cursor, 12);
  EXPECT_EQ(after.list.page_start, 0);
  EXPECT_EQ(after.panel, expected_panel(after.list));
}

TEST_F(AutoPlay, LoopCountZeroStartsEachSongAndMovesStraightOn) {
  add_songs(6, true);
  ListLook after;
  mark({1, 4, 2});
  s.press("RETURN").look(after).press("ESC");
  nlohmann::json end = s.run("L0");

  EXPECT_EQ(loads(end), songs({1, 4, 2}));
  EXPECT_EQ(end["mxdrv"]["loaded"]["sha1"], sha1[2]);
  EXPECT_TRUE(end["mxdrv"]["playing"]);
  EXPECT_EQ(after.list.cursor, 2);
}

TEST_F(AutoPlay, TheListTurnsToEachSongsPageForwardAndBack) {
  add_songs(90);
  // 2 on the first page, 88 on the third, 50 on the second; RETURN from the second.
  mark({2});
  s.press("ROLLUP ROLLUP RIGHT RIGHT RIGHT RIGHT SPACE ROLLDOWN RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT SPACE");
  std::vector<ListLook> looks;
  look_at_each_load(looks, 6000);
  s.press("RETURN").wait_ms(3000).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_EQ(loads(end), songs({2, 88, 50}));
  ASSERT_EQ(looks.size(), 3u);
  const uint16_t pages[] = {0, 84, 42};
  const uint16_t cursors[] = {2, 88, 50};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(looks[k].list.page_start, pages[k]) << k;
    // The box on the song that plays, and the marks of the songs still to come.
    ListLook& look = looks[k];
    look.list.cursor = cursors[k];
    EXPECT_EQ(look.panel, expected_panel(look.list)) << k;
  }
  EXPECT_TRUE(looks[0].list.entries[88].flags & filelist::MARKED);
  EXPECT_FALSE(looks[1].list.entries[88].flags & filelist::MARKED);
}

TEST_F(AutoPlay, EscDuringTheSecondOfFiveLeavesItPlayingWithEveryMarkGone) {
  add_songs(10, true);
  ListLook back;
  mark({6, 1, 8, 3, 4});
  s.press("RETURN").wait_ms(300).press("SPACE").wait_ms(300).press("ESC").look(back).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_EQ(loads(end), songs({6, 1}));
  EXPECT_EQ(end["mxdrv"]["loaded"]["sha1"], sha1[1]);
  EXPECT_TRUE(end["mxdrv"]["playing"]);
  EXPECT_TRUE(back.running);
  EXPECT_FALSE(any_marked(back.list));
  EXPECT_EQ(back.list.cursor, 1);
  EXPECT_EQ(back.panel, expected_panel(back.list));
}

TEST_F(AutoPlay, ReturnOrSpaceGoesOnAtOnceAndOtherKeysAreDropped) {
  add_songs(8, true);
  mark({2, 5, 7});
  s.press("RETURN");
  size_t loads_after_dropped_keys = 0, loads_after_return = 0;
  s.wait_ms(300).press("RIGHT DOWN HOME F3 1").wait_ms(300).at_next([&] { loads_after_dropped_keys = loads_now(); });
  s.press("RETURN").at_next([&] { loads_after_return = loads_now(); });
  ListLook after;
  s.press("SPACE").look(after).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_EQ(loads_after_dropped_keys, 1u);
  EXPECT_EQ(loads_after_return, 2u);
  EXPECT_EQ(loads(end), songs({2, 5, 7}));
  // None of the dropped keys reached the main loop afterwards: the cursor is on the
  // last song, no mark came back, no fade began, part A still sounds.
  EXPECT_EQ(after.list.cursor, 7);
  EXPECT_FALSE(any_marked(after.list));
  EXPECT_FALSE(end["mxdrv"]["fading"]);
  EXPECT_NE(end["mxdrv"]["assignment"][0], 0);
  EXPECT_EQ(after.panel, expected_panel(after.list));
}

TEST_F(AutoPlay, RandomPlaysEachSongExactlyOnceInTheGeneratorsOrder) {
  add_songs(8, true);
  // 10:00:01: the random order starts from 1 (minute × 256 + second).
  s.config.start_time_cs = (10 * 3600 + 1) * 100;
  // "Random" on the set-up screen.
  s.press("F8 RIGHT RETURN");
  mark({1, 4, 6});
  s.press("RETURN").wait_ms(300).press("SPACE").wait_ms(300).press("SPACE").wait_ms(300).press("ESC");
  nlohmann::json end = s.run();

  // (1 × 16 + 64) mod 3 = 2: the third; (2 × 16 + 64) mod 2 = 0: the first; then the
  // one left.
  EXPECT_EQ(loads(end), songs({6, 1, 4}));
}

// The outside player returns by itself when its song ends, so auto play goes on to
// the next KDD file; the text it showed is gone from the text screen once it returns.
TEST_F(AutoPlay, MarkedKddFilesWhoseSongsEndPlayOneAfterAnother) {
  for (const std::string number : {"0", "1"}) {
    test_support::MdxBuilder song;
    song.title("Ends " + number).voice(1);
    // 96 ticks of 14.3 ms: the song ends by itself after 1.4 s.
    song.track(0).tempo(200).voice(1).note(test_support::NOTE_O4_A, 48).rest(48).end();
    std::vector<uint8_t> bytes = song.build();
    s.a.add_file("E" + number + ".MDX", std::string(bytes.begin(), bytes.end()));
    s.a.add_file("K" + number + ".KDD", "Words of song " + number + "\r\n\x1A" "E" + number);
    sha1.push_back(machine::sha1_hex(bytes));
  }
  std::vector<ListLook> looks;
  look_at_each_load(looks, 6000);
  ListLook after;
  // The list: K0.KDD, K1.KDD, E0.MDX, E1.MDX.
  mark({0, 1});
  s.press("RETURN").wait_ms(4000).look(after).press("ESC");
  nlohmann::json end = s.run();

  EXPECT_EQ(end["exec"], nlohmann::json::array({"KMXP -N K0.KDD", "KMXP -N K1.KDD"}));
  // Each song twice: by the selector, then by the player.
  EXPECT_EQ(loads(end), songs({0, 0, 1, 1}));
  EXPECT_TRUE(after.running);
  EXPECT_EQ(after.list.cursor, 1);
  EXPECT_FALSE(any_marked(after.list));
  for (const auto& row : after.text_rows) EXPECT_EQ(row, "") << after.text_rows.dump();
  // While each player's song played, its words stood on the text screen (the selector
  // and the player load the song within one look).
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[0].text_rows[0], "Words of song 0") << looks[0].text_rows.dump();
  EXPECT_EQ(looks[1].text_rows[0], "Words of song 1") << looks[1].text_rows.dump();
}

TEST(RandomBelow, IsTheSeedTimesSixteenPlusSixtyFourModuloN) {
  struct Step {
    uint16_t n, result;
  };
  random_seed = 1;
  for (Step step : {Step{5, 0}, Step{5, 4}, Step{5, 3}, Step{5, 2}, Step{5, 1}, Step{5, 0}, Step{1, 0}}) {
    EXPECT_EQ(random_below(step.n), step.result);
    EXPECT_EQ(random_seed, step.result);
  }
  // The product needs 21 bits: 65,535 × 16 + 64 = 1,048,624.
  random_seed = 0xFFFF;
  EXPECT_EQ(random_below(1000), 624);
}

}  // namespace
}  // namespace app
