// The Windows platform layer: the GL context's identity, the shell's documents
// folder, the process environment, and UTF-16 file access under names that
// arrive as UTF-8 or in the ANSI code page.
#if defined(_WIN32)
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Environment.h"
#include "fx/diagnostics/DataFolders.h"
#include "platform/Platform.h"
#include "support/GLTestContext.h"
#include "support/ScopedEnv.h"
#include "WidenPathCases.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;

TEST(PlatformWin32, ContextIdentityIsTheCurrentWglContext) {
  ASSERT_TRUE(EnsureGLContext());
  HGLRC context = wglGetCurrentContext();
  // Both handles are kept because wglMakeCurrent needs the device context as well as the GL
  // context to make it current again at the end.
  HDC dc = wglGetCurrentDC();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(platform::CurrentGLContext(), static_cast<void*>(context));
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(platform::CurrentGLContext(), nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, context));
}

TEST(PlatformWin32, WidenPathReadsUtf8ThenTheAnsiCodePage) {
  std::vector<WidenPathCase> cases = Utf8WidenPathCases();
  cases.push_back({"ASCII", "C:\\Users\\a b\\perf.log", u"C:\\Users\\a b\\perf.log"});
  for (const WidenPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::WidenPath(c.in), c.out);
  }
  // Text that is not UTF-8 is read in the ANSI code page, as Windows' own
  // narrow file functions would: in Windows-1252 0x80 is the euro sign, which
  // Latin-1 would not give.
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP() << ", not 1252";
  // 0xE9 would open a three-byte UTF-8 sequence, but the "t" after it is no continuation byte, so
  // the text is not UTF-8 and the code page decides. The skip above comes after the UTF-8 cases,
  // which therefore run under any code page.
  EXPECT_EQ(platform::WidenPath("\xE9t\xE9 \x80"), u"\u00E9t\u00E9 \u20AC");
  EXPECT_EQ(platform::WidenPath("\xC0\xAF"), u"\u00C0\u00AF") << "an overlong form";
}

TEST(PlatformWin32, DocumentsFolderComesFromTheShell) {
  const std::string documents = platform::DocumentsFolder();
  // This has to stop the test on an empty string, since back() below may not be called on one.
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(documents[1], ':') << documents;
  // DataFolders puts "\OrvoFX\" after this path, so a trailing backslash here would show up
  // doubled there.
  EXPECT_NE(documents.back(), '\\') << documents;
  EXPECT_TRUE(platform::PathExists(documents)) << documents;
}

TEST(PlatformWin32, EnvironmentSetEmptyCountsAndUnicodeValuesRoundTrip) {
  // A variable set to an empty string must be told apart from one that is not set: the first gives
  // an empty string, the second nullopt.
  ASSERT_TRUE(SetEnvironmentVariableW(L"ORVO_TEST_VAR", L""));
  EXPECT_EQ(orvo::EnvironmentValue("ORVO_TEST_VAR"), std::optional<std::string>(""));
  ASSERT_TRUE(SetEnvironmentVariableW(L"ORVO_TEST_VAR", L"D:\\Zo\u00EB \u65E5\u672C"));
  // The value goes in as nine UTF-16 units and comes back as 14 bytes of UTF-8: two for U+00EB and
  // three for each of the last two characters.
  EXPECT_EQ(orvo::EnvironmentValue("ORVO_TEST_VAR"),
            std::optional<std::string>("D:\\Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC"));
  // A null value deletes the variable, which also leaves nothing behind for later tests.
  ASSERT_TRUE(SetEnvironmentVariableW(L"ORVO_TEST_VAR", nullptr));
  EXPECT_EQ(orvo::EnvironmentValue("ORVO_TEST_VAR"), std::nullopt);
}

TEST(PlatformWin32, DataFoldersUseBackslashes) {
  ScopedEnv env;
  env.Set("OneDrive", "D:\\od");
  env.Set("USERPROFILE", "C:\\Users\\me\\");
  // Windows normally defines PUBLIC, which would add a fourth folder to the three expected.
  env.Clear("PUBLIC");
  fx::ResetDataFoldersForTesting();
  // Copied, so the reset that follows cannot touch the list under test. That reset stands before
  // the assertions so that it runs even if one of them ends the test early.
  const std::vector<std::string> folders = fx::DataFolders();
  fx::ResetDataFoldersForTesting();
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0], platform::DocumentsFolder() + "\\OrvoFX\\");
  EXPECT_EQ(folders[1], "D:\\od\\Documents\\OrvoFX\\");
  EXPECT_EQ(folders[2], "C:\\Users\\me\\Documents\\OrvoFX\\");
}

TEST(PlatformWin32, FilesUnderNonAsciiNamesInUtf8AndAnsi) {
  // u8path is needed because a plain narrow string given to fs::path on Windows is read in the
  // ANSI code page.
  const fs::path base = fs::path(ORVO_BINARY_DIR) / "test-scratch" /
                        fs::u8path("Zo\xC3\xAB \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xA5");
  fs::remove_all(base);
  fs::create_directories(base);
  const std::string folder = base.u8string() + "\\";
  EXPECT_TRUE(platform::PathExists(folder));
  EXPECT_FALSE(platform::PathExists(folder + "perf_on"));
  for (int k = 0; k < 2; ++k) {
    std::FILE* file = platform::OpenForAppend(folder + "perf.log");
    ASSERT_NE(file, nullptr);
    std::fputs("line\n", file);
    std::fclose(file);
  }
  // Two writes of "line\n" are 5 bytes each; text mode would turn each line end into CR LF and
  // give 12.
  EXPECT_EQ(fs::file_size(base / "perf.log"), 10u) << "appended in binary mode, not replaced";
  EXPECT_TRUE(platform::PathExists(folder + "perf.log"));
  EXPECT_EQ(platform::OpenForAppend(folder + "missing\\perf.log"), nullptr);
  EXPECT_FALSE(fs::exists(base / "missing")) << "no folder is ever made";

  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP() << ", not 1252";
  const std::string ansiFolder = fs::path(ORVO_BINARY_DIR).u8string() + "\\test-scratch\\";
  // Removed first, so that the file found at the end can only come from the open below. That open
  // spells the name with the single byte E9, while the checks use its UTF-8 form, C3 A9.
  fs::remove(fs::u8path(ansiFolder + "\xC3\xA9t\xC3\xA9.log"));
  std::FILE* file = platform::OpenForAppend(ansiFolder + "\xE9t\xE9.log");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_TRUE(fs::exists(fs::u8path(ansiFolder + "\xC3\xA9t\xC3\xA9.log")))
      << "the ANSI name and the UTF-8 name are the same file";
}

TEST(PlatformWin32, DebuggerOutputTakesAnyText) {
  // There is no result to compare: the test passes once the calls with empty, very long and
  // non-ASCII text have returned.
  platform::DebuggerOutput("");
  platform::DebuggerOutput(std::string(100000, 'x'));
  platform::DebuggerOutput("Fragment Shader error: Zo\xC3\xAB\n");
  SUCCEED();
}

}  // namespace
}  // namespace orvo::test
#endif
