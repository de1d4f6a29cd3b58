// The Windows platform's own rules: how names are written, the final path of
// a name, reparse points as the work file, names in UTF-16 and the code
// pages' names. Built for Windows only.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/codepage.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/windows_text.h"

namespace vantorell {
namespace {

TEST(WindowsNames, RootedNamesAndSeparators) {
  auto os = makeSystemPlatform();
  struct Case {
    const char* name;
    bool rooted;
  };
  // A drive letter with a colon roots a name even without a separator after it, so c:x.txt counts,
  // while 1:x does not because a digit is no drive letter. A leading .. leaves a name relative.
  for (const Case& c : {Case{"C:\\x.txt", true},
                        {"c:x.txt", true},
                        {"\\x.txt", true},
                        {"/x.txt", true},
                        {"\\\\server\\share\\x.txt", true},
                        {"x.txt", false},
                        {"sub\\x.txt", false},
                        {"..\\x.txt", false},
                        {"1:x", false}}) {
    EXPECT_EQ(os->isRooted(c.name), c.rooted) << c.name;
  }
  EXPECT_TRUE(os->isFolderSeparator('\\'));
  EXPECT_TRUE(os->isFolderSeparator('/'));
  EXPECT_FALSE(os->isFolderSeparator(':'));
}

TEST(WindowsNames, Utf16AndBack) {
  // The literals are split before the "e" because a hex escape takes in every hex digit that
  // follows it: \x9Fe would be read as one escape.
  EXPECT_EQ(wideName("Gr\xC3\xBC\xC3\x9F"
                     "e\xE2\x82\xAC.txt"),
            L"Gr\u00FC\u00DFe\u20AC.txt");
  EXPECT_EQ(utf8Of(L"Gr\u00FC\u00DFe\u20AC"),
            "Gr\xC3\xBC\xC3\x9F"
            "e\xE2\x82\xAC");
  EXPECT_EQ(utf8Of(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");  // a lone surrogate
  EXPECT_EQ(utf8Of(L"\U0001F600"), "\xF0\x9F\x98\x80");                 // a surrogate pair
}

// What the console is written in UTF-16 at once: all but a sequence cut off.
TEST(WindowsNames, CompleteUtf8BeforeACutOffSequence) {
  struct Case {
    std::string_view text;
    size_t complete;
  };
  // The lead byte C3 announces two bytes, so "a\xC3" has 1 complete byte and waits for the rest.
  // Stray continuation bytes and FF count as complete, because no later byte could finish them.
  for (const Case& c : {Case{"", 0},
                        {"abc", 3},
                        {"a\xC3", 1},
                        {"a\xC3\xA9", 3},
                        {"\xE2\x82", 0},
                        {"\xE2\x82\xAC", 3},
                        {"x\xF0\x9F\x98", 1},
                        {"x\xF0\x9F\x98\x80", 5},
                        {"\x80\x80", 2},
                        {"a\xFF", 2}}) {
    EXPECT_EQ(completeUtf8(c.text), c.complete) << testing::PrintToString(std::string(c.text));
  }
}

TEST(WindowsCodePages, NamesOfOnePage) {
  std::array<std::optional<char32_t>, 256> number{}, other{};
  ASSERT_EQ(readSystemCodePage("850", number), SystemCodePage::Read);
  for (const char* name : {"CP850", "cp850", "IBM850"}) {
    ASSERT_EQ(readSystemCodePage(name, other), SystemCodePage::Read) << name;
    // This compares all 256 entries, including those that hold no character.
    EXPECT_EQ(other, number) << name;
  }
  ASSERT_EQ(readSystemCodePage("1252", number), SystemCodePage::Read);
  ASSERT_EQ(readSystemCodePage("windows-1252", other), SystemCodePage::Read);
  EXPECT_EQ(other, number);
  // Byte 0x80 is the euro sign here but a control character in ISO 8859-1, so the entry tells the
  // two pages apart.
  EXPECT_EQ(number[0x80], char32_t{0x20AC});
  ASSERT_EQ(readSystemCodePage("KOI8-R", other), SystemCodePage::Read);
  // The array still held page 1252, where 0xF1 is U+00F1; finding U+042F shows that this call
  // filled it anew.
  EXPECT_EQ(other[0xF1], char32_t{0x042F});
  EXPECT_EQ(readSystemCodePage("UTF-8", other), SystemCodePage::NotSingleByte);
  EXPECT_EQ(readSystemCodePage("UTF-16", other), SystemCodePage::NotSingleByte);
  EXPECT_EQ(readSystemCodePage("932", other), SystemCodePage::NotSingleByte);
  EXPECT_EQ(readSystemCodePage("XYZ", other), SystemCodePage::Unknown);
  EXPECT_EQ(readSystemCodePage("CP", other), SystemCodePage::Unknown);
  EXPECT_EQ(readSystemCodePage("ISO-8859-99", other), SystemCodePage::Unknown);
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vantorell-windows-" + std::to_string(std::random_device()()));
    // create_directories returns false when the folder already exists, so a clash with a leftover
    // folder stops the test before its body runs.
    ASSERT_TRUE(std::filesystem::create_directories(dir_ / "sub"));
    std::ofstream(dir_ / "sub" / "file.txt") << "text\n";
  }
  // remove_all deletes a symbolic link itself and does not follow it to its target.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The parts are joined as written, with no dots resolved, so a test can pass on a name such as
  // sub/../sub/./file.txt.
  std::string name(const std::string& relative) const { return (dir_ / relative).string(); }

  std::unique_ptr<Platform> os_ = makeSystemPlatform();
  std::filesystem::path dir_;
};

TEST_F(WindowsFiles, FinalPathOfAnOpenHandle) {
  std::string direct = os_->resolvedName(name("sub\\file.txt"));
  // An empty name means failure, and it would pass the prefix check below.
  ASSERT_FALSE(direct.empty());
  // Only the end is compared, because the temporary folder's own path may resolve to another
  // spelling.
  EXPECT_TRUE(direct.ends_with("\\sub\\file.txt")) << direct;
  EXPECT_FALSE(direct.starts_with("\\\\?\\")) << direct;
  EXPECT_EQ(os_->resolvedName(name("sub/../sub/./file.txt")), direct);
  std::string folder = os_->resolvedName(name("sub"));
  // Appending the separator by hand also requires that a folder's name comes back without one at
  // its end.
  EXPECT_EQ(folder + "\\file.txt", direct);
  EXPECT_EQ(os_->resolvedName(name("sub\\missing.txt")), "");
}

TEST_F(WindowsFiles, ReadsAFolderAsNoFile) {
  EXPECT_EQ(os_->openFileForReading(name("sub")), nullptr);
  // Both failures return null, so only the error text tells a folder from a missing file; it is
  // read before the next call can replace it.
  EXPECT_EQ(os_->lastError(), "Is a directory");
  EXPECT_EQ(os_->openFileForReading(name("nowhere.txt")), nullptr);
  EXPECT_EQ(os_->lastError(), "No such file or directory");
}

// Wine makes no symbolic links, and Windows makes them only for an
// administrator or in developer mode: the test needs one.
TEST_F(WindowsFiles, WorkFileIsNeverOpenedThroughASymbolicLink) {
  std::wstring link = (dir_ / "TEMP.FIL").wstring();
  std::wstring target = (dir_ / "sub" / "file.txt").wstring();
  CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  DWORD attributes = GetFileAttributesW(link.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the reparse bit alone would take a missing link
  // for a real one. For a link, the attributes are its own and not its target's.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system made no symbolic link";
  }
  EXPECT_EQ(os_->openWorkFile(name("TEMP.FIL")), nullptr);
  EXPECT_EQ(os_->lastError(), msg::kIsSymbolicLink);
  std::ifstream in(dir_ / "sub" / "file.txt");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "text");  // the link's target is left alone
}

}  // namespace
}  // namespace vantorell

#endif  // _WIN32
