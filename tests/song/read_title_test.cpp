// The title reader of the list's preview: the first 104 bytes of a song file up to a
// CR or 1Ah, never ending inside a double-byte character.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/machine.h"
#include "song/read_title.h"
#include "support/run_on.h"
#include "support/temp_folder.h"

namespace song {
namespace {

using hervo::test::TempFolder;

// Eight-bit bytes written as escapes, so the test doesn't depend on the encoding of the source
// file.
constexpr const char* KAN = "\x8A\xBF";  // a double-byte character

struct TitleCase {
  const char* label;
  std::optional<std::string> contents;  // none: no such file
  std::string title;
};

// GoogleTest finds this by argument lookup and prints the label when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.label; }

class ReadTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ReadTitle, EndsWhereTheTitleEnds) {
  const TitleCase& c = GetParam();
  TempFolder folder;
  if (c.contents) folder.add_file("SONG.MDX", *c.contents);
  // The folder is made in each case, but only the one without contents reads it: SUB then names
  // something that exists and is no file.
  folder.add_folder("SUB");
  machine::MachineConfig config;
  config.drives['A'] = folder.str();
  machine::Machine m(config);
  char out[TITLE_BYTES + 1];
  // The fill makes sure that an empty title passes only if read_title writes the closing zero
  // itself.
  std::memset(out, 'x', sizeof out);
  test_support::run_on(m, [&] { read_title(c.contents ? "SONG.MDX" : "SUB", out); });
  EXPECT_EQ(std::string(out), c.title);
}

// One byte short of the limit: a double-byte character after it has its lead as byte 104 and its
// trail as byte 105. With substr(1) the same character takes bytes 103 and 104 and just fits.
const std::string A103(103, 'A');

// The literal of ends_at_1ah is split because a hex escape takes in all hex digits after it, and C
// and D are such digits. In the trail byte case the first CR belongs to 8A, so the title ends at
// the second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTitle,
    testing::Values(
        TitleCase{"ends_at_cr", std::string("Title\r\n\x1a") + "voices", "Title"},
        TitleCase{"ends_at_1ah", std::string("AB\x1a" "CD\r\n"), "AB"},
        TitleCase{"a_line_feed_does_not_end_it", std::string("A\nB\r\n"), "A\nB"},
        TitleCase{"cut_at_104_bytes", std::string(120, 'T') + "\r\n", std::string(104, 'T')},
        TitleCase{"double_byte_across_the_104th_byte_left_out", A103 + KAN + "\r\n", A103},
        TitleCase{"double_byte_ending_at_the_104th_byte_kept", A103.substr(1) + KAN + "\r\n", A103.substr(1) + KAN},
        TitleCase{"a_cr_as_trail_byte_stays_with_its_lead", std::string("\x8A\rB\r"), "\x8A\rB"},
        TitleCase{"kanji_title", std::string(KAN) + KAN + "\r\n\x1a", std::string(KAN) + KAN},
        TitleCase{"short_file_ends_at_its_last_byte", std::string("Short"), "Short"},
        TitleCase{"short_file_ending_in_a_lead_byte", std::string("AB\x8A"), "AB"},
        TitleCase{"empty_file", std::string(), ""},
        TitleCase{"not_a_file", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace song
