// Where hervo finds its data: the bundled library in the source tree around the
// executable, beside an installed one, or in the tree it was built from; the CG ROM's
// fonts beside an installed one only.
#include <gtest/gtest.h>

#include "host/library.h"
#include "support/temp_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class Library : public testing::Test {
 protected:
  hervo::test::TempFolder tree;
  hervo::test::TempFolder elsewhere;
};

TEST_F(Library, IsFoundInTheSourceTreeAboveTheExecutable) {
  tree.add_folder("demo");
  tree.add_folder("tools/demo");
  tree.add_folder("build/release/src/host/demo");  // a folder of that name in between is not it
  EXPECT_EQ(find_library(tree / "build/release/src/host/hervo", elsewhere.path()), tree / "demo");
}

TEST_F(Library, IsFoundBesideAnInstalledExecutable) {
  tree.add_folder("share/hervo/demo");
  EXPECT_EQ(find_library(tree / "bin/hervo", elsewhere.path()), tree / "share/hervo/demo");
}

TEST_F(Library, FallsBackOnTheTreeItWasBuiltFrom) {
  elsewhere.add_folder("demo");
  elsewhere.add_folder("tools/demo");
  EXPECT_EQ(find_library(tree / "bin/hervo", elsewhere.path()), elsewhere / "demo");
  EXPECT_EQ(find_library({}, elsewhere.path()), elsewhere / "demo");
}

TEST_F(Library, IsNoneWithoutATreeOrAnInstall) {
  tree.add_folder("demo");  // a demo folder alone is not the library
  EXPECT_FALSE(find_library(tree / "bin/hervo", elsewhere.path()));
}

TEST_F(Library, FontsAreFoundBesideAnInstalledExecutableOnly) {
  tree.add_folder("share/hervo/fonts");
  EXPECT_EQ(find_fonts(tree / "bin/hervo"), tree / "share/hervo/fonts");
  elsewhere.add_folder("demo");
  elsewhere.add_folder("tools/demo");
  EXPECT_FALSE(find_fonts(elsewhere / "build/release/src/host/hervo")) << "a source tree has none: the system's serve";
  EXPECT_FALSE(find_fonts({}));
}

TEST(BundledFonts, AreTheSystemsForABuiltExecutable) { EXPECT_FALSE(bundled_fonts()); }

TEST(BundledLibrary, IsTheSourceTreesDemoFolder) {
  std::optional<fs::path> library = bundled_library();
  ASSERT_TRUE(library);
  EXPECT_EQ(fs::weakly_canonical(*library), fs::weakly_canonical(fs::path(HERVO_SOURCE_DIR) / "demo"));
}

}  // namespace
}  // namespace host
