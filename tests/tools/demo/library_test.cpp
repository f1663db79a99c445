// The bundled library: it is exactly what its sources give, and it holds what it
// promises (songs that loop in step, a subfolder, a 16-track song, a kanji title, a
// PCM part with its bank, a KDD file, a device table).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <unistd.h>

#include "demo/library.h"
#include "mml/host_files.h"
#include "support/mdx_file.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

const fs::path LIBRARY = fs::path(HERVO_SOURCE_DIR) / "demo";
const fs::path SOURCES = fs::path(HERVO_SOURCE_DIR) / "tools/demo/songs";

// Tests on the library as built from the real sources. The build is done once for the suite and
// shared through `files_`, which is valid from SetUpTestSuite() to TearDownTestSuite(), so a test
// must leave it unchanged.
class Library : public testing::Test {
 protected:
  static void SetUpTestSuite() { files_ = new std::vector<LibraryFile>(build_library(SOURCES)); }
  static void TearDownTestSuite() { delete files_; }

  static std::vector<LibraryFile> songs() {
    std::vector<LibraryFile> out;
    for (const LibraryFile& f : *files_) {
      if (f.path.ends_with(".MDX")) out.push_back(f);
    }
    return out;
  }

  static inline std::vector<LibraryFile>* files_ = nullptr;
};

// Compares in both directions: first every generated file must be on disk with the same bytes,
// then every library file on disk must have been generated. The second loop relies on the first
// having filled `generated`.
TEST_F(Library, RegeneratesByteForByteFromItsSources) {
  std::set<std::string> generated;
  for (const LibraryFile& file : *files_) {
    generated.insert(file.path);
    std::optional<std::string> committed = mml::read_host_file((LIBRARY / file.path).string());
    // ASSERT rather than EXPECT, because the next check dereferences the optional.
    ASSERT_TRUE(committed) << file.path << " is missing: run tools/make-demo";
    EXPECT_TRUE(std::string(file.bytes.begin(), file.bytes.end()) == *committed)
        << file.path << " differs from its source: run tools/make-demo";
  }
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(LIBRARY)) {
    fs::path relative = fs::relative(entry.path(), LIBRARY);
    if (!entry.is_regular_file() || !is_library_file(relative)) continue;
    EXPECT_TRUE(generated.contains(relative.generic_string())) << relative << " has no source";
  }
}

// Collects the distinct lengths of a song's used tracks in sets, so a set of one means they agree:
// loops of 192 and 192 ticks pass, 192 and 96 fail. The parts before the loop are not compared.
TEST_F(Library, EverySongsTracksLoopInStep) {
  for (const LibraryFile& song : songs()) {
    std::set<int64_t> loops, ends;
    for (const mml::CompiledTrack& track : song.tracks) {
      if (!track.length.used) continue;
      if (track.length.loops) {
        loops.insert(track.length.loop_ticks);
      } else {
        ends.insert(track.length.intro_ticks);
      }
    }
    EXPECT_LE(loops.size(), 1u) << song.path << ": tracks loop at different lengths";
    // End times matter only when no track loops; a song may mix looping tracks with ones that end.
    // Asking for exactly one length also fails a song that uses no track at all.
    if (loops.empty()) {
      EXPECT_EQ(ends.size(), 1u) << song.path << ": tracks end at different times";
    }
  }
}

TEST_F(Library, HoldsWhatItPromises) {
  int in_subfolder = 0, sixteen_tracks = 0, kanji_titles = 0, pcm_with_bank = 0;
  std::set<std::string> paths;
  for (const LibraryFile& file : *files_) paths.insert(file.path);
  for (const LibraryFile& song : songs()) {
    test_support::MdxFile mdx = *test_support::read_mdx(song.bytes);
    in_subfolder += song.path.find('/') != std::string::npos;
    sixteen_tracks += mdx.tracks.size() == 16;
    // Lead bytes of two-byte Shift-JIS characters start at 81h. The cast is needed because a
    // signed char would hold them as negative numbers.
    kanji_titles += std::ranges::any_of(mdx.title, [](char c) { return uint8_t(c) >= 0x81; });
    // Index 8 is track P, the first PCM track after A to H.
    bool pcm = song.tracks[8].length.used;
    // The name may come with or without its extension: "DRUMS" and "DRUMS.PDX" both give
    // "DRUMS.PDX".
    std::string bank = mdx.pdx_name.substr(0, mdx.pdx_name.find('.')) + ".PDX";
    // "SUB/TUNE.MDX" gives "SUB/". With no slash, rfind() returns npos, and adding 1 wraps it to
    // 0, which gives the empty prefix of the top folder.
    std::string folder = song.path.substr(0, song.path.rfind('/') + 1);
    if (pcm) {
      EXPECT_TRUE(paths.contains(folder + bank)) << song.path << " plays PCM from " << bank << ", not beside it";
      ++pcm_with_bank;
    }
  }
  EXPECT_GE(songs().size(), 8u);
  EXPECT_GE(in_subfolder, 1);
  EXPECT_GE(sixteen_tracks, 1);
  EXPECT_GE(kanji_titles, 1);
  EXPECT_GE(pcm_with_bank, 1);

  auto mdv = std::ranges::find(*files_, std::string("MDXS.MDV"), &LibraryFile::path);
  ASSERT_NE(mdv, files_->end());
  // Records are 16 bytes, an 8-byte name padded with spaces and 8 devices. Whole records keep the
  // name's iterators below inside the data.
  ASSERT_EQ(mdv->bytes.size() % 16, 0u);
  bool has_default = false, has_named = false;
  for (size_t at = 0; at < mdv->bytes.size(); at += 16) {
    std::string name(mdv->bytes.begin() + ptrdiff_t(at), mdv->bytes.begin() + ptrdiff_t(at + 8));
    has_default |= name.starts_with("* ");
    // Cuts the padding off, so "TUNE" and four spaces looks for "TUNE.MDX"; a name of eight
    // letters has no space and is taken whole.
    has_named |= !name.starts_with("* ") && paths.contains(name.substr(0, name.find(' ')) + ".MDX");
  }
  EXPECT_TRUE(has_default);
  EXPECT_TRUE(has_named);
  EXPECT_TRUE(std::ranges::any_of(*files_, [](const LibraryFile& f) { return f.path.ends_with(".KDD"); }));
}

// Sources of a small library in a temporary folder.
class Sources : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folder.
    dir_ = fs::temp_directory_path() / ("hervo-demo-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "sub");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ASSERT_TRUE(mml::write_host_file((dir_ / name).string(), bytes));
  }
  fs::path dir_;
};

// The include file feeds the tune but gives no file of its own, so five sources make four files.
// Comparing the whole vector also fixes their order.
TEST_F(Sources, GiveUpperCaseFilesInTheirFolders) {
  write("v.inc", "@1 = { 31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  31 0 0 15 0 0 0 1 0 0 0  "
                 "31 0 0 15 0 0 0 1 0 0 0  7 0 15 }\n");
  write("sub/tune.mml", "#include \"../v.inc\"\nA @1 L c\n");
  write("kit.kit", "45 kick length=20\n");
  write("sub/song.kdd", "#song TUNE\nla\n");
  write("sub/mdxs.mdv", "* 1 2 3 4 5 6 7 8\nTUNE 0 0 0 0 0 0 0 1\n");
  std::vector<LibraryFile> files = build_library(dir_);
  std::vector<std::string> paths;
  for (const LibraryFile& f : files) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"KIT.PDX", "SUB/MDXS.MDV", "SUB/SONG.KDD", "SUB/TUNE.MDX"}));
}

TEST_F(Sources, ThatDoNotFitAreRefusedWithTheirName) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"notes.txt", "", "not a source of the library"},
                        Case{"toolongname.mml", "", "no DOS base name"},
                        Case{"x.kdd", "#song GONE\n", "names GONE.MDX, which no source gives"},
                        Case{"mdxs.mdv", "GONE 1 2 3 4 5 6 7 8\n", "names GONE.MDX"}}) {
    // Each case starts from an empty folder, so its one source is all that build_library() can
    // object to.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write(c.name, c.text);
    try {
      build_library(dir_);
      // Reached only when nothing was thrown, which means the bad source was accepted.
      ADD_FAILURE() << c.name;
    } catch (const LibraryError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace demo
