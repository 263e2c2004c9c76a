// The platform layer as the diagnostics use it: path widening, the data
// folders and their search order, and file access under non-ASCII names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fx/diagnostics/DataFolders.h"
#include "platform/Platform.h"
#include "support/ScopedEnv.h"
#include "WidenPathCases.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

TEST(WidenPath, DecodesUtf8AndFallsBackForOtherBytes) {
  std::vector<WidenPathCase> cases = Utf8WidenPathCases();
  // Bytes that are not valid UTF-8 come back as one UTF-16 unit per byte, so 0xFF becomes U+00FF.
  // C0 AF would decode to 0x2F, a slash, and ED A0 80 to the surrogate U+D800; both must be
  // refused as UTF-8, as must E6 97, which lacks its third byte. The split literals keep the
  // letters a and b out of the hex escape before them.
  cases.insert(cases.end(),
               {
                   {"ASCII", "C:/Users/a b/perf.log", u"C:/Users/a b/perf.log"},
                   {"invalid bytes read one by one",
                    "\xFF\xFE"
                    "ab",
                    u"\u00FF\u00FE"
                    "ab"},
                   {"an overlong form is not UTF-8", "\xC0\xAF", u"\u00C0\u00AF"},
                   {"a cut sequence is not UTF-8", "a\xE6\x97", u"a\u00E6\u0097"},
                   {"an encoded surrogate is not UTF-8", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
               });
  for (const WidenPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::WidenPath(c.in), c.out);
  }
}

// Clears the variables these tests depend on and drops the folder list already built, so each test
// starts from just what it sets itself.
class DataFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "OneDrive", "USERPROFILE", "PUBLIC"})
      env_.Clear(name);
    fx::ResetDataFoldersForTesting();
  }
  // The list outlives the fixture; without this reset a later test could be handed folders built
  // from this test's variables.
  void TearDown() override { fx::ResetDataFoldersForTesting(); }
  ScopedEnv env_;
};

TEST_F(DataFoldersTest, DocumentsFolderFirstThenTheThreeVariablesInOrder) {
  // The variables are set in another order than the expected list, so the order checked is the
  // search's own. The config folder does not exist, so no user-dirs.dirs redirects Documents, and
  // the trailing slash of "/u/" must not be doubled.
  env_.Set("HOME", "/h");
  env_.Set("XDG_CONFIG_HOME", "/nonexistent-config");
  env_.Set("PUBLIC", "/p");
  env_.Set("OneDrive", "/o");
  env_.Set("USERPROFILE", "/u/");
  EXPECT_EQ(fx::DataFolders(),
            (std::vector<std::string>{"/h/Documents/OrvoFX/", "/o/Documents/OrvoFX/",
                                      "/u/Documents/OrvoFX/", "/p/Documents/OrvoFX/"}));
}

TEST_F(DataFoldersTest, DocumentsFolderFollowsXdgUserDirs) {
  const fs::path config = fs::path(ORVO_BINARY_DIR) / "test-scratch" / "xdg-config";
  // A user-dirs.dirs left by an earlier run would defeat the first check, which needs this folder
  // empty.
  fs::remove_all(config);
  fs::create_directories(config);
  env_.Set("HOME", "/h");
  env_.Set("XDG_CONFIG_HOME", config.string());

  env_.Set("XDG_DOCUMENTS_DIR", "/from-variable");
  EXPECT_EQ(fx::DataFolders().front(), "/from-variable/OrvoFX/") << "the file is silent";

  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  // Without this the list built for the check above would be returned again and the new file would
  // go unread.
  fx::ResetDataFoldersForTesting();
  EXPECT_EQ(fx::DataFolders().front(), "/h/Dokumente/OrvoFX/") << "the file wins";
}

TEST_F(DataFoldersTest, AnEmptyListIsBuiltAgainOnTheNextUse) {
  EXPECT_TRUE(fx::DataFolders().empty()) << "no HOME, no variables";
  // No reset before the next call: the empty result must not have been kept. The one-folder list
  // it makes is kept, so PUBLIC adds nothing afterwards.
  env_.Set("OneDrive", "/o");
  EXPECT_EQ(fx::DataFolders(), (std::vector<std::string>{"/o/Documents/OrvoFX/"}));
  env_.Set("PUBLIC", "/p");
  EXPECT_EQ(fx::DataFolders().size(), 1u) << "a list once made is kept";
}

TEST_F(DataFoldersTest, EnvironmentValuesOfAnyLengthAreSafe) {
  const std::string huge(200000, 'x');
  env_.Set("OneDrive", "/" + huge);
  env_.Set("USERPROFILE", "");
  const std::vector<std::string>& folders = fx::DataFolders();
  ASSERT_EQ(folders.size(), 2u);
  // 200000 characters, the leading slash and the suffix's 18 make 200019, so nothing was cut.
  // USERPROFILE, set but empty, still counts and gives a folder at the root.
  EXPECT_EQ(folders[0].size(), huge.size() + 1 + std::string("/Documents/OrvoFX/").size());
  EXPECT_EQ(folders[1], "/Documents/OrvoFX/");
  EXPECT_FALSE(platform::PathExists(folders[0] + "perf_on"));
  EXPECT_EQ(platform::OpenForAppend(folders[0] + "perf.log"), nullptr);
}

TEST(FileAccess, NonAsciiPathsAndNoFolderIsEverMade) {
  const fs::path base = fs::path(ORVO_BINARY_DIR) / "test-scratch" /
                        "Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xA5";
  fs::remove_all(base);
  fs::create_directories(base);
  const std::string folder = base.string() + "/";
  EXPECT_FALSE(platform::PathExists(folder + "perf_on"));
  std::ofstream(folder + "perf_on").put('\n');
  EXPECT_TRUE(platform::PathExists(folder + "perf_on"));
  EXPECT_TRUE(platform::PathExists(folder)) << "a folder counts as well";

  // Two separate opens, because a mode that truncates would pass with one and leave a single line
  // after the second.
  for (int k = 0; k < 2; ++k) {
    std::FILE* file = platform::OpenForAppend(folder + "perf.log");
    ASSERT_NE(file, nullptr);
    std::fputs("line\n", file);
    std::fclose(file);
  }
  std::ifstream in(folder + "perf.log");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "line\nline\n") << "appended, not replaced";

  // A missing parent folder makes the open fail with null, and the attempt must not create that
  // folder.
  EXPECT_EQ(platform::OpenForAppend(folder + "missing/perf.log"), nullptr);
  EXPECT_FALSE(fs::exists(folder + "missing"));
}

}  // namespace
}  // namespace orvo::test
