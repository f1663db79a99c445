// The command line: what each option puts into the machine's configuration and the
// run, and the one line an unusable option gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "host/options.h"

namespace host {
namespace {

// Feeds argument lists to parse_options and checks which half of its result comes back: a filled
// HostOptions, or an EarlyExit with a status and a message. Accepted lists go through parsed(),
// which unwraps the options for a check to look at; rejected lists, --version and --help take the
// EarlyExit out themselves. Most of the coverage sits in two tables, GoodCase and BadCase, each
// run by one parameterized test, so a new option usually needs a row in both rather than a new
// test. No state is shared between cases.
HostOptions parsed(const std::vector<std::string>& args) {
  ParseResult result = parse_options(args);
  // ADD_FAILURE marks the test failed without leaving this function, so the parser's own message
  // shows up in the log beside whatever the caller's checks then report.
  if (const auto* early = std::get_if<EarlyExit>(&result)) ADD_FAILURE() << early->message;
  // After an early exit the caller still gets an object: default options, whose fields its checks
  // can compare without harm. Calling std::get without asking first would throw bad_variant_access
  // instead.
  return std::holds_alternative<HostOptions>(result) ? std::get<HostOptions>(result) : HostOptions{};
}

// Pins the values in force when an option is absent, once for a headless run and once for an empty
// command line. A changed default has to be changed here too.
TEST(Options, DefaultsMatchTheRunnersInterface) {
  HostOptions o = parsed({"--headless"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.key_gap_ms, 50u);
  EXPECT_EQ(o.tail_ms, 500u);
  EXPECT_EQ(o.machine.mem_kib, 512u);
  // Versions are whole numbers, major x 100 + minor, so 206 stands for 2.06 and 100 below for
  // 1.00. The field can also be empty, which is what "none" produces; comparing with 206u
  // therefore checks both that a version is set and which one.
  EXPECT_EQ(o.machine.mxdrv_version, 206u);
  EXPECT_EQ(o.machine.zindo_version, 100u);
  // No drive is made up by the parser: without DIR, a song or --drive the map stays empty.
  EXPECT_TRUE(o.machine.drives.empty());
  EXPECT_TRUE(o.program_args.empty());
  // An empty argument list is a valid command line and selects the window, since headless is off
  // unless asked for or implied by --export.
  HostOptions window = parsed({});
  EXPECT_FALSE(window.headless);
  EXPECT_EQ(window.scale, 0u);  // the largest that fits the screen
  EXPECT_EQ(window.aspect, Aspect::SQUARE);
  EXPECT_FALSE(window.fullscreen);
  EXPECT_FALSE(window.mute);
  EXPECT_FALSE(window.verbose);
}

// One accepted command line with the expectations that belong to it. The check is a function
// rather than an expected HostOptions, so a row names just the fields it is about and stays valid
// when other fields are added.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(const HostOptions&)> check;
};

class GoodOptions : public testing::TestWithParam<GoodCase> {};

// The check runs inside the test body, so its EXPECT lines count for this case. An ASSERT in a
// check returns from that lambda alone, which is enough here because nothing follows the call.
TEST_P(GoodOptions, LandInTheConfiguration) { GetParam().check(parsed(GetParam().args)); }

using Drives = std::map<char, std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Each row pins a splitting or folding rule as well as a value. In "--drive=C=/x=y" the first '='
// ends the option's name, the next ends the letter, and the rest, "/x=y", is the path with its own
// '=' kept. Drive letters and attribute letters are raised to capitals ("b=" becomes 'B', "hs"
// becomes "HS"), and an empty path or environment value is accepted. Environment and attribute
// entries are compared as vectors, so their order on the command line must survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodOptions,
    testing::Values(
        GoodCase{{"--drive", "A=/songs", "--drive", "b=", "--drive=C=/x=y"},
                 [](const HostOptions& o) { EXPECT_EQ(o.machine.drives, (Drives{{'A', "/songs"}, {'B', ""}, {'C', "/x=y"}})); }},
        GoodCase{{"--start", "B:\\MDX\\OLD"}, [](const HostOptions& o) { EXPECT_EQ(o.machine.start, "B:\\MDX\\OLD"); }},
        GoodCase{{"--env", "MXP=A:\\PDX;B:\\", "--env", "EMPTY="},
                 [](const HostOptions& o) { EXPECT_EQ(o.machine.env, (Pairs{{"MXP", "A:\\PDX;B:\\"}, {"EMPTY", ""}})); }},
        GoodCase{{"--attrib", "A:\\SECRET.MDX=hs", "--attrib", "A:\\DIR=R"},
                 [](const HostOptions& o) { EXPECT_EQ(o.machine.attribs, (Pairs{{"A:\\SECRET.MDX", "HS"}, {"A:\\DIR", "R"}})); }},
        GoodCase{{"--mem-kib", "64"}, [](const HostOptions& o) { EXPECT_EQ(o.machine.mem_kib, 64u); }},
        // The ends of each number's range; leading zeros are decimal all the same.
        GoodCase{{"--mem-kib", "640", "--mxdrv-buffer", "655360", "--zindo-capacity", "16777216", "--key-gap-ms",
                  "86400000", "--tail-ms", "86400000", "--scale", "16"},
                 [](const HostOptions& o) {
                   // These are the highest values accepted; the rejected table holds 641, 655361,
                   // 16777217, 86400001 and 17, one step above each of them. Move a limit and both
                   // tables have to follow.
                   EXPECT_EQ(o.machine.mem_kib, 640u);
                   // 655360 bytes is 640 x 1024, the same amount of memory as the 640 KiB limit
                   // above.
                   EXPECT_EQ(o.machine.mxdrv_buffer_bytes, 655360u);
                   // 16777216 is 2 to the 24th, or 16 MiB.
                   EXPECT_EQ(o.machine.zindo_capacity_bytes, 16777216u);
                   // 86400000 ms is 24 x 60 x 60 x 1000, one whole day; the tail shares that
                   // limit.
                   EXPECT_EQ(o.key_gap_ms, 86400000u);
                   EXPECT_EQ(o.tail_ms, 86400000u);
                   EXPECT_EQ(o.scale, 16u);
                 }},
        GoodCase{{"--mxdrv-buffer", "0001", "--zindo-capacity", "0", "--mem-kib=010"},
                 [](const HostOptions& o) {
                   // Read as octal, as C does with a leading zero, "010" would give 8.
                   EXPECT_EQ(o.machine.mem_kib, 10u);
                   // 1 is the smallest buffer, whereas the capacity below may be 0. The two lower
                   // ends differ, so they cannot share one range check.
                   EXPECT_EQ(o.machine.mxdrv_buffer_bytes, 1u);
                   EXPECT_EQ(o.machine.zindo_capacity_bytes, 0u);
                 }},
        GoodCase{{"--keys", "A wait:10 ESC", "--key-gap-ms", "20", "--tail-ms", "0"},
                 [](const HostOptions& o) {
                   // The script is kept as the text it was given, in one string; a bad key name in
                   // it is not something this table covers.
                   EXPECT_EQ(o.keys, "A wait:10 ESC");
                   EXPECT_EQ(o.key_gap_ms, 20u);
                   // Zero is a real setting, not a request for the default of 500.
                   EXPECT_EQ(o.tail_ms, 0u);
                 }},
        GoodCase{{"--keys-file", "script.txt"}, [](const HostOptions& o) { EXPECT_EQ(o.keys_file, "script.txt"); }},
        GoodCase{{"--screenshot", "s.png", "--vram", "v.raw", "--dump", "d.json", "--wav", "a.wav"},
                 [](const HostOptions& o) {
                   // Four outputs in one command line, each with a different name, so a path
                   // stored in the wrong field fails a comparison.
                   EXPECT_EQ(o.screenshot_path, "s.png");
                   EXPECT_EQ(o.vram_path, "v.raw");
                   EXPECT_EQ(o.dump_path, "d.json");
                   EXPECT_EQ(o.wav_path, "a.wav");
                 }},
        GoodCase{{"--mxdrv", "none", "--zindo", "NONE"},
                 [](const HostOptions& o) {
                   // An empty version means the driver is absent. The word is matched in either
                   // case, as the capital NONE for the second driver shows.
                   EXPECT_FALSE(o.machine.mxdrv_version);
                   EXPECT_FALSE(o.machine.zindo_version);
                 }},
        GoodCase{{"--mxdrv", "215", "--mxdrv-buffer", "32768", "--mxdrv-preload", "/tmp/a.mdx"},
                 [](const HostOptions& o) {
                   // The version, the buffer and the preload are independent fields; the preload
                   // path is taken as it stands, without asking that the file exist.
                   EXPECT_EQ(o.machine.mxdrv_version, 215u);
                   EXPECT_EQ(o.machine.mxdrv_buffer_bytes, 32768u);
                   EXPECT_EQ(o.machine.mxdrv_preload, "/tmp/a.mdx");
                 }},
        GoodCase{{"--zindo", "101", "--zindo-capacity", "1024", "--zindo-held", "BANK.PDX"},
                 [](const HostOptions& o) {
                   // 101 is 1.01 by the same major x 100 + minor rule.
                   EXPECT_EQ(o.machine.zindo_version, 101u);
                   EXPECT_EQ(o.machine.zindo_capacity_bytes, 1024u);
                   EXPECT_EQ(o.machine.zindo_held, "BANK.PDX");
                 }},
        GoodCase{{"songs", "--drive", "B=/more"},
                 [](const HostOptions& o) { EXPECT_EQ(o.machine.drives, (Drives{{'A', "songs"}, {'B', "/more"}})); }},
        GoodCase{{"--scale", "3", "--fullscreen", "--mute", "--aspect", "4:3", "--verbose"},
                 [](const HostOptions& o) {
                   EXPECT_EQ(o.scale, 3u);
                   // "4:3" selects MONITOR, and an absent option leaves SQUARE. Any other ratio,
                   // such as the 16:9 in the rejected table, is an error.
                   EXPECT_EQ(o.aspect, Aspect::MONITOR);
                   EXPECT_TRUE(o.fullscreen);
                   EXPECT_TRUE(o.mute);
                   EXPECT_TRUE(o.verbose);
                   // Display options alone must not bring in a drive.
                   EXPECT_TRUE(o.machine.drives.empty());
                 }},
        // A song file in DIR's place: its folder is drive A:; a name for a song that is not
        // there yet is a song too (the run then says it is missing).
        GoodCase{{std::string(HERVO_SOURCE_DIR) + "/demo/CASTLE.MDX"},
                 [](const HostOptions& o) {
                   // Stops the check here if no song was recognized, because the next line
                   // dereferences the optional.
                   ASSERT_TRUE(o.song);
                   EXPECT_EQ(o.song->name, "CASTLE.MDX");
                   // The path is split at its last separator: the part before it becomes drive A:,
                   // the part after it the song's name.
                   EXPECT_EQ(o.machine.drives, (Drives{{'A', std::string(HERVO_SOURCE_DIR) + "/demo"}}));
                   // Naming a song is not the same as exporting it; that takes --export.
                   EXPECT_FALSE(o.export_song);
                 }},
        GoodCase{{"--headless", "gone.kdd"},
                 [](const HostOptions& o) {
                   // The extension alone makes "gone.kdd" a song, as no such file is needed. By
                   // contrast "no/such/folder", in the next row, has no song extension and stays a
                   // directory.
                   ASSERT_TRUE(o.song);
                   // A bare file name has no folder part, so the current folder is written as "."
                   // and not left empty; the same string then serves as drive A:.
                   EXPECT_EQ(o.song->folder, ".");
                   EXPECT_EQ(o.machine.drives, (Drives{{'A', "."}}));
                 }},
        GoodCase{{"no/such/folder"}, [](const HostOptions& o) { EXPECT_FALSE(o.song); }},
        GoodCase{{"--export", "x/s.mdx", "-o", "a.FLAC"},
                 [](const HostOptions& o) {
                   EXPECT_TRUE(o.export_song);
                   // --headless is not among the arguments, so this shows that --export switches
                   // it on by itself.
                   EXPECT_TRUE(o.headless);
                   // The name is stored as typed, while its extension is recognized in capitals
                   // too.
                   EXPECT_EQ(o.output_path, "a.FLAC");
                   // With neither --loops nor --fade given, an export plays two loops and fades
                   // for eight seconds.
                   EXPECT_EQ(o.loops, 2u);
                   EXPECT_EQ(o.fade_s, 8u);
                   EXPECT_EQ(o.machine.drives, (Drives{{'A', "x"}}));
                 }},
        GoodCase{{"--export", "s.mdx", "--output=a.wav", "--loops", "127", "--fade", "0", "--", "P3"},
                 [](const HostOptions& o) {
                   // 127 is the upper end for loops and 0 the lower end for the fade; 128 and 61
                   // are turned down in the rejected table.
                   EXPECT_EQ(o.loops, 127u);
                   EXPECT_EQ(o.fade_s, 0u);
                   // Arguments for the program remain allowed with --export, provided they follow
                   // "--".
                   EXPECT_EQ(o.program_args, (std::vector<std::string>{"P3"}));
                 }},
        // After "--" everything is the program's, even what looks like an option.
        GoodCase{{"--headless", "--", "L3", "--drive", "N"},
                 [](const HostOptions& o) {
                   EXPECT_EQ(o.program_args, (std::vector<std::string>{"L3", "--drive", "N"}));
                   // Shows that the "--drive" after the separator was not acted on as well as
                   // passed along.
                   EXPECT_TRUE(o.machine.drives.empty());
                   // command_tail puts one space before each argument, the first included, so
                   // three arguments give three spaces. The leading one is part of the result, as
                   // in a DOS command tail.
                   EXPECT_EQ(command_tail(o.program_args), " L3 --drive N");
                 }}));

// One rejected command line. The text to look for may be as short as the option's name or as long
// as a whole message; rows use the longer form where the wording itself matters.
struct BadCase {
  std::vector<std::string> args;
  std::string named;  // what the one line must name
};

class BadOptions : public testing::TestWithParam<BadCase> {};

// Shared by all the rejected rows, so a row cannot ask for another status or a message of several
// lines.
TEST_P(BadOptions, GiveOneLineNamingTheOptionAndTheUnusableStatus) {
  ParseResult result = parse_options(GetParam().args);
  // Must be fatal: std::get on the next line throws when the arguments were accepted after all.
  ASSERT_TRUE(std::holds_alternative<EarlyExit>(result));
  const EarlyExit& early = std::get<EarlyExit>(result);
  // 64 is the status the help text documents for an unusable option, so scripts may rely on it.
  EXPECT_EQ(early.status, 64);
  EXPECT_NE(early.message.find(GetParam().named), std::string::npos) << early.message;
  // The message carries no newline, not even at its end; whoever prints it has to add one.
  EXPECT_EQ(early.message.find('\n'), std::string::npos) << early.message;
}

// The large numbers are chosen to become acceptable if arithmetic wraps. 4294967936 is 2^32 + 640
// and would pass as 640; 18446744073709551617 is 2^64 + 1 and would pass as 1; 4294967281 plus 15,
// as in rounding up to 16, is exactly 2^32 and would turn into 0. The version limit 25599 is
// 255.99, hence "256.00" fails. Repeats are errors even when spelled differently: "A=" and "a="
// are one drive, and DIR already occupies A:. Rows should be wrong in one way only, or another
// complaint may hide the one meant.
INSTANTIATE_TEST_SUITE_P(Cases, BadOptions,
                         testing::Values(BadCase{{"--drive", "AB=/x"}, "--drive"},
                                         BadCase{{"--drive", "/x"}, "--drive"},
                                         BadCase{{"--drive", "1=/x"}, "--drive"},
                                         BadCase{{"--drive", "A=/x", "--drive", "a=/y"}, "--drive"},
                                         BadCase{{"--env", "NOVALUE"}, "--env"},
                                         BadCase{{"--env", "=x"}, "--env"},
                                         BadCase{{"--attrib", "A:\\X.MDX=RQ"}, "--attrib"},
                                         BadCase{{"--attrib", "X.MDX=R"}, "--attrib"},
                                         BadCase{{"--mem-kib", "lots"}, "--mem-kib"},
                                         BadCase{{"--mem-kib", "641"}, "--mem-kib"},
                                         // Sizes that wrap in 32 bits, or below and above their range.
                                         BadCase{{"--mxdrv-buffer", "4294967295"}, "--mxdrv-buffer: expected a whole number from 1 to 655360"},
                                         BadCase{{"--mxdrv-buffer", "4294967281"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", "18446744073709551617"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", "0"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", "655361"}, "--mxdrv-buffer"},
                                         BadCase{{"--mem-kib", "4294967936"}, "--mem-kib"},
                                         BadCase{{"--zindo-capacity", "16777217"}, "--zindo-capacity"},
                                         BadCase{{"--zindo-capacity", "4294967295"}, "--zindo-capacity"},
                                         BadCase{{"--key-gap-ms", "86400001"}, "--key-gap-ms"},
                                         BadCase{{"--tail-ms", "4294967295"}, "--tail-ms"},
                                         BadCase{{"--scale", "17"}, "--scale"},
                                         // Only plain decimal digits.
                                         BadCase{{"--mxdrv-buffer", "-1"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", "0x100"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", "+100"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", " 100"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", "1e3"}, "--mxdrv-buffer"},
                                         BadCase{{"--mxdrv-buffer", ""}, "--mxdrv-buffer"},
                                         // An empty file name names no file.
                                         BadCase{{"--keys-file", ""}, "--keys-file"},
                                         BadCase{{"--screenshot", ""}, "--screenshot"},
                                         BadCase{{"--vram", ""}, "--vram"},
                                         BadCase{{"--dump", ""}, "--dump"},
                                         BadCase{{"--wav", ""}, "--wav"},
                                         BadCase{{"--mxdrv-preload", ""}, "--mxdrv-preload"},
                                         BadCase{{"--key-gap-ms", "-5"}, "--key-gap-ms"},
                                         BadCase{{"--tail-ms"}, "--tail-ms"},
                                         BadCase{{"--keys", "A", "--keys-file", "f"}, "--keys"},
                                         BadCase{{"--scale", "1.5"}, "--scale: expected a whole number from 1 to 16, got '1.5'"},
                                         // A version as its banner writes it is told in the form taken.
                                         BadCase{{"--mxdrv", "2.06"}, "--mxdrv: write version 2.06 as 206"},
                                         BadCase{{"--zindo", "1.00"}, "--zindo: write version 1.00 as 100"},
                                         BadCase{{"--zindo", "big"}, "--zindo: expected the version as the driver reports it, major x 100 + minor (1.00 is 100), up to 25599, or none, got 'big'"},
                                         BadCase{{"--mxdrv", "x"}, "(2.06 is 206)"},
                                         BadCase{{"--zindo", "99999"}, "--zindo"},
                                         BadCase{{"--zindo", "256.00"}, "--zindo"},
                                         BadCase{{"--zindo", "1.5"}, "--zindo"},
                                         // --export and its options.
                                         BadCase{{"--export", "s.mdx"}, "--export requires --output"},
                                         BadCase{{"-o", "a.wav"}, "--output requires --export"},
                                         BadCase{{"--loops", "3"}, "--loops requires --export"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.mp3"}, "-o: the name's extension chooses the file, .wav or .flac, got 'a.mp3'"},
                                         BadCase{{"--export", "s.mdx", "-o", "wav"}, "-o: the name's extension"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "--loops", "0"}, "--loops: expected a whole number from 1 to 127"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "--loops", "128"}, "--loops"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "--fade", "61"}, "--fade: expected a whole number from 0 to 60"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "--fade", "2.5"}, "--fade"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "--keys", "A"}, "--keys"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "--wav", "b.wav"}, "--wav"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "songs"}, "DIR"},
                                         BadCase{{"--export", HERVO_SOURCE_DIR, "-o", "a.wav"}, "--export: expected a song file, got the folder"},
                                         BadCase{{"--export", "s.mdx", "-o", "a.wav", "--start", "A:\\"}, "--start: not with a song file"},
                                         BadCase{{"--mem-kib", "1", "--mem-kib", "2"}, "--mem-kib"},
                                         BadCase{{"--bogus"}, "--bogus"},
                                         // The selector's own arguments come after "--".
                                         BadCase{{"songs", "L3"}, "L3"},
                                         BadCase{{"songs", "--drive", "a=/x"}, "drive A:"},
                                         BadCase{{"--scale", "0"}, "--scale"},
                                         BadCase{{"--aspect", "16:9"}, "--aspect"},
                                         BadCase{{"--headless", "--aspect", "4:3"}, "--aspect"},
                                         BadCase{{"--headless", "--scale", "3"}, "--scale"},
                                         BadCase{{"--headless", "--fullscreen"}, "--fullscreen"},
                                         BadCase{{"--headless", "--mute"}, "--mute"},
                                         BadCase{{"--headless", "--verbose"}, "--verbose"}));

TEST(Options, VersionGoesOutWithStatus0) {
  // The second list has a directory before --version and a valid option after it: neither keeps
  // the version from being the answer.
  for (auto args : {std::vector<std::string>{"--version"}, std::vector<std::string>{"songs", "--version", "--scale", "3"}}) {
    ParseResult result = parse_options(args);
    // A fatal failure ends the whole test, so the second list is not tried once the first has
    // failed.
    ASSERT_TRUE(std::holds_alternative<EarlyExit>(result));
    const EarlyExit& version = std::get<EarlyExit>(result);
    EXPECT_EQ(version.status, 0);
    // "hervo " is six characters long. The min keeps substr from throwing on a shorter message;
    // the number is then empty, and the checks below report it.
    std::string number = version.message.substr(std::min<size_t>(6, version.message.size()));
    EXPECT_TRUE(version.message.starts_with("hervo ")) << version.message;
    // Two dots mean three parts. This also catches an empty number, which the digits check below
    // would let through.
    EXPECT_EQ(std::ranges::count(number, '.'), 2) << version.message;
    // Allowing digits and dots alone rules out a suffix, a space or a newline at the end.
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << version.message;
  }
}

// Looks for a few phrases instead of the whole text, so the help can be reworded around them; the
// statuses and the range quoted here must stay.
TEST(Options, HelpGoesOutWithStatus0AndTellsTheExitStatuses) {
  ParseResult result = parse_options({"--help"});
  ASSERT_TRUE(std::holds_alternative<EarlyExit>(result));
  const EarlyExit& help = std::get<EarlyExit>(result);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.message.find("--key-gap-ms"), std::string::npos);
  EXPECT_NE(help.message.find("124 when it was still running"), std::string::npos) << help.message;
  EXPECT_NE(help.message.find("64 for an option"), std::string::npos) << help.message;
  // The same limits that the tables test for --mxdrv-buffer, so the help and the parser cannot
  // drift apart unnoticed.
  EXPECT_NE(help.message.find("(1-655360)"), std::string::npos) << help.message;
}

}  // namespace
}  // namespace host
