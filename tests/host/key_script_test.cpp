// Reading the key script: every kind of token, and the line an unusable one gets.
#include <gtest/gtest.h>

#include "host/host_keys.h"
#include "host/key_script.h"

namespace host {
namespace {

// Feeds text to parse_key_script and compares the tokens it returns, or the message of the
// KeyScriptError it throws. Good scripts are compared token by token, so kind, scan code, time and
// file name all count. Bad ones must quote the offending token on a single line. The alias tests
// tie the script to the window: a host key's name has to read as the scan code that pc98_scan
// gives for that key.
struct ScriptCase {
  std::string script;
  std::vector<KeyToken> tokens;
};

class GoodScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(GoodScript, ReadsAs) { EXPECT_EQ(parse_key_script(GetParam().script), GetParam().tokens); }

// Modifiers come first, in the order written, then the key: shift+ctrl+UP is {0x70, 0x74} with
// 0x3A. Names and prefixes are read in either case. The longest time is 24 * 60 * 60 * 1000 =
// 86400000 ms, and 0 is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodScript,
    testing::Values(
        ScriptCase{"", {}},
        ScriptCase{" \t\n ", {}},
        ScriptCase{"ESC esc Return", {KeyPress{{}, 0x00}, KeyPress{{}, 0x00}, KeyPress{{}, 0x1C}}},
        ScriptCase{"1 0 q p a l z m", {KeyPress{{}, 0x01}, KeyPress{{}, 0x0A}, KeyPress{{}, 0x10}, KeyPress{{}, 0x19},
                                       KeyPress{{}, 0x1D}, KeyPress{{}, 0x25}, KeyPress{{}, 0x29}, KeyPress{{}, 0x2F}}},
        ScriptCase{"YEN BS TAB SPACE ROLLUP ROLLDOWN INS DEL",
                   {KeyPress{{}, 0x0D}, KeyPress{{}, 0x0E}, KeyPress{{}, 0x0F}, KeyPress{{}, 0x34}, KeyPress{{}, 0x36},
                    KeyPress{{}, 0x37}, KeyPress{{}, 0x38}, KeyPress{{}, 0x39}}},
        ScriptCase{"UP LEFT RIGHT DOWN HOME HELP STOP COPY",
                   {KeyPress{{}, 0x3A}, KeyPress{{}, 0x3B}, KeyPress{{}, 0x3C}, KeyPress{{}, 0x3D}, KeyPress{{}, 0x3E},
                    KeyPress{{}, 0x3F}, KeyPress{{}, 0x60}, KeyPress{{}, 0x61}}},
        ScriptCase{"KP0 KP1 KP5 KP9 F1 f10",
                   {KeyPress{{}, 0x4E}, KeyPress{{}, 0x4A}, KeyPress{{}, 0x47}, KeyPress{{}, 0x44}, KeyPress{{}, 0x62},
                    KeyPress{{}, 0x6B}}},
        ScriptCase{"SHIFT+F1 ctrl+a GRPH+KP5 shift+ctrl+UP",
                   {KeyPress{{0x70}, 0x62}, KeyPress{{0x74}, 0x1D}, KeyPress{{0x73}, 0x47},
                    KeyPress{{0x70, 0x74}, 0x3A}}},
        ScriptCase{"hold:GRPH:500 HOLD:f4:0 hold:shift:20 hold:RETURN:1",
                   {KeyHold{0x73, 500}, KeyHold{0x65, 0}, KeyHold{0x70, 20}, KeyHold{0x1C, 1}}},
        ScriptCase{"caps KANA wait:0 WAIT:1500",
                   {LockToggle{LockToggle::CAPS}, LockToggle{LockToggle::KANA}, Wait{0}, Wait{1500}}},
        // A day at most.
        ScriptCase{"wait:86400000 hold:A:86400000", {Wait{86400000}, KeyHold{0x1D, 86400000}}},
        // File names keep their case and may hold colons.
        ScriptCase{"shot:Out/A.png VRAM:v.raw dump:C:/d.json",
                   {Capture{Capture::SCREENSHOT, "Out/A.png"}, Capture{Capture::VRAM, "v.raw"},
                    Capture{Capture::DUMP, "C:/d.json"}}}));

struct BadScriptCase {
  std::string script;
  // The token as the message shows it, which differs from the script when bytes have to be spelled
  // out.
  std::string named;
};

class BadScript : public testing::TestWithParam<BadScriptCase> {};

TEST_P(BadScript, IsRefusedNamingTheToken) {
  try {
    parse_key_script(GetParam().script);
    // Reached only when nothing was thrown. The try block takes the place of EXPECT_THROW because
    // the message is needed too.
    ADD_FAILURE() << "accepted: " << GetParam().script;
  } catch (const KeyScriptError& error) {
    std::string message = error.what();
    // The quotes are part of the search, so the token must be named whole and by itself.
    EXPECT_NE(message.find("'" + GetParam().named + "'"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// A modifier alone is no key press, and a lock key cannot be held. 86400001 is one past the day;
// 4294967295 still fits 32 bits and is refused for its size, while 99999999999 does not even fit.
// The script with control bytes is given its length of 4, as its zero byte would otherwise end the
// string early.
INSTANTIATE_TEST_SUITE_P(Cases, BadScript,
                         testing::Values(BadScriptCase{"A FOO B", "FOO"}, BadScriptCase{"SHIFT", "SHIFT"},
                                         BadScriptCase{"F12", "F12"}, BadScriptCase{"KP", "KP"},
                                         BadScriptCase{"META+A", "META+A"}, BadScriptCase{"SHIFT+", "SHIFT+"},
                                         BadScriptCase{"SHIFT+SHIFT", "SHIFT+SHIFT"},
                                         BadScriptCase{"hold:GRPH", "hold:GRPH"},
                                         BadScriptCase{"hold:CAPS:10", "hold:CAPS:10"},
                                         BadScriptCase{"hold:A:-1", "hold:A:-1"},
                                         BadScriptCase{"wait:", "wait:"}, BadScriptCase{"wait:1s", "wait:1s"},
                                         BadScriptCase{"wait:99999999999", "wait:99999999999"},
                                         BadScriptCase{"wait:86400001", "wait:86400001"},
                                         BadScriptCase{"hold:A:4294967295", "hold:A:4294967295"},
                                         BadScriptCase{"wait:+5", "wait:+5"},
                                         // A control byte is spelled out: the line stays one line.
                                         BadScriptCase{std::string("A\x01\0B", 4), "A\\x01\\x00B"},
                                         BadScriptCase{"shot:", "shot:"}, BadScriptCase{"press:A", "press:A"}));

// The host's names of keys read as the PC-98 keys the window puts those host keys on.
struct AliasCase {
  const char* alias;
  const char* pc98;
  SDL_Scancode host;
};

// Three ways to the same key have to agree: the alias, the PC-98 name and the host key itself.
TEST(KeyAlias, IsThePc98KeyTheWindowGivesForThatHostKey) {
  const AliasCase cases[] = {
      {"PAGEDOWN", "ROLLUP", SDL_SCANCODE_PAGEDOWN}, {"pageup", "ROLLDOWN", SDL_SCANCODE_PAGEUP},
      {"BackSpace", "BS", SDL_SCANCODE_BACKSPACE},   {"ENTER", "RETURN", SDL_SCANCODE_RETURN},
      {"PAUSE", "STOP", SDL_SCANCODE_PAUSE},         {"DELETE", "DEL", SDL_SCANCODE_DELETE},
      {"INSERT", "INS", SDL_SCANCODE_INSERT},
  };
  for (const AliasCase& c : cases) {
    std::vector<KeyToken> alias = parse_key_script(c.alias);
    EXPECT_EQ(alias, parse_key_script(c.pc98)) << c.alias;
    // Stops here on a wrong count, because the next line takes the first token.
    ASSERT_EQ(alias.size(), 1u);
    EXPECT_EQ(std::get<KeyPress>(alias[0]).scan, pc98_scan(c.host)) << c.alias;
  }
}

TEST(KeyAlias, ReachesModifiersHoldsAndLocksAsTheWindowDoes) {
  // Fixes what the window does with Alt (GRPH) and F11 (KANA) first, so the comparison below rests
  // on known keys.
  ASSERT_EQ(pc98_scan(SDL_SCANCODE_LALT), uint8_t(0x73));
  ASSERT_EQ(pc98_scan(SDL_SCANCODE_F11), uint8_t(0x72));
  EXPECT_EQ(parse_key_script("ALT+A alt+shift+F1 hold:Alt:20 hold:PageDown:5 F11"),
            parse_key_script("GRPH+A GRPH+SHIFT+F1 hold:GRPH:20 hold:ROLLUP:5 KANA"));
  // F11 stands for KANA, a lock, and ALT for GRPH, a modifier, so the rules for those apply to the
  // aliases as well.
  EXPECT_THROW(parse_key_script("hold:F11:10"), KeyScriptError);
  EXPECT_THROW(parse_key_script("ALT"), KeyScriptError);
}

TEST(UnknownToken, ListsTheNamesOnOneLine) {
  try {
    parse_key_script("PGDN");
    ADD_FAILURE() << "accepted";
  } catch (const KeyScriptError& error) {
    std::string message = error.what();
    // The spaces around a name make it match as a whole word, so " F10 " is not found inside a
    // longer name.
    for (const char* name : {"'PGDN'", " ROLLUP ", " KP0 ", " F10 ", " PAGEDOWN ", " ALT ", "wait:MS", "shot:F.png"}) {
      EXPECT_NE(message.find(name), std::string::npos) << name << " in " << message;
    }
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Reads each token and writes it back, which must give the same text, with the file name's
// capitals and its colon kept.
TEST(CaptureToken, IsTheTokenThatReadsAsTheCapture) {
  for (const char* token : {"shot:Out/A.png", "vram:v.raw", "dump:C:/d.json"}) {
    std::vector<KeyToken> tokens = parse_key_script(token);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(capture_token(std::get<Capture>(tokens[0])), token);
  }
}

}  // namespace
}  // namespace host
