/*
 * Tests CTavrinString: construction from numbers, null pointers and wide text, the UTF-8 narrow
 * form, copy independence, editing, reverse search, concatenation, path splitting, and LocateFile,
 * which probes the disk for a file. Each table-driven suite pairs TestWithParam with a case struct
 * whose first field is the name that Testing::CaseName gives the case. LocateFileTest gives each
 * test its own temporary folder and puts the working directory back afterwards.
 */
#include "model/core/string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

// Converts to std::u16string so that gtest can compare and print the text.
std::u16string W(const CTavrinString& s) { return s.Wide(); }

TEST(TavrinString, ConstructionAndNarrowText) {
  // Integers become signed decimal text.
  EXPECT_EQ(W(CTavrinString(-42)), u"-42");
  EXPECT_EQ(W(CTavrinString(0)), u"0");
  EXPECT_TRUE(CTavrinString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_TRUE(CTavrinString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
  // wchar_t text outside the basic plane is stored as a UTF-16 surrogate pair: U+1F600 becomes
  // 0xD83D 0xDE00.
  EXPECT_EQ(W(CTavrinString(L"\u00e4\U0001F600")), (std::u16string{u'\u00e4', char16_t(0xD83D), char16_t(0xDE00)}));

  CTavrinString s(u"Stra\u00dfe");
  // The narrow text is UTF-8, so the one character between "Stra" and "e" takes two bytes.
  EXPECT_STREQ(s.GetNarrowText(), "Stra\xc3\x9f" "e");
  EXPECT_STREQ(CTavrinString().GetNarrowText(), "");
  // A lone surrogate has no narrow form: it becomes '?' and nothing is written past the text.
  CTavrinString lone(std::u16string{u'a', char16_t(0xDC00)});
  const char* narrow = lone.GetNarrowText();
  // Checking the length as well as the text confirms that the terminator follows the '?' directly.
  EXPECT_EQ(std::strlen(narrow), 2u);
  EXPECT_STREQ(narrow, "a?");
}

TEST(TavrinString, CopiesAreIndependent) {
  CTavrinString a(u"abc");
  CTavrinString b = a;
  // Lowering and truncating the copy must leave a unchanged.
  b.MakeLower();
  b.Truncate(1);
  EXPECT_EQ(W(a), u"abc");
  a = a;  // self-assignment keeps the text
  EXPECT_EQ(W(a), u"abc");
  CTavrinString upper(u"MiXeD \u00c4");
  upper.MakeLower();
  EXPECT_EQ(W(upper), u"mixed \u00c4");  // only ASCII letters change
}

// n goes to both Truncate and RemoveLeft; truncated is the expected text after Truncate(n),
// removedLeft the expected text after RemoveLeft(n).
struct EditCase {
  const char* name;
  const char16_t* text;
  int n;
  const char16_t* truncated;
  const char16_t* removedLeft;
};

class TruncateAndRemoveLeft : public ::testing::TestWithParam<EditCase> {};

TEST_P(TruncateAndRemoveLeft, KeepsOrDropsCharacters) {
  const EditCase& c = GetParam();
  CTavrinString t(c.text), r(c.text);
  t.Truncate(c.n);
  r.RemoveLeft(c.n);
  EXPECT_EQ(W(t), c.truncated);
  EXPECT_EQ(W(r), c.removedLeft);
}

// Truncate(n) keeps the first n characters and RemoveLeft(n) drops them, but only for 0 <= n <=
// length: n = -1 or n = 4 on "abc" leaves the text unchanged for both, so RemoveLeft(4) gives
// "abc", not "".
INSTANTIATE_TEST_SUITE_P(Cases, TruncateAndRemoveLeft,
                         ::testing::Values(EditCase{"Zero", u"abc", 0, u"", u"abc"},
                                           EditCase{"One", u"abc", 1, u"a", u"bc"},
                                           EditCase{"Length", u"abc", 3, u"abc", u""},
                                           EditCase{"PastLength", u"abc", 4, u"abc", u"abc"},
                                           EditCase{"Negative", u"abc", -1, u"abc", u"abc"},
                                           EditCase{"EmptyText", u"", 0, u"", u""}),
                         Testing::CaseName{});

// ReverseFind returns the start of the last match, counting matches left to right without overlap.
// In "aaa" the only such match of "aa" is at 0, so the answer is 0, not 1; in "aaaa" the matches
// are at 0 and 2, giving 2. A missing or empty pattern gives -1.
TEST(TavrinString, ReverseFindUsesNonOverlappingOccurrences) {
  EXPECT_EQ(CTavrinString(u"a~b~c").ReverseFind(CTavrinString(u"~")), 3);
  EXPECT_EQ(CTavrinString(u"abc").ReverseFind(CTavrinString(u"~")), -1);
  EXPECT_EQ(CTavrinString(u"abc").ReverseFind(CTavrinString()), -1);
  EXPECT_EQ(CTavrinString(u"aaa").ReverseFind(CTavrinString(u"aa")), 0);
  EXPECT_EQ(CTavrinString(u"aaaa").ReverseFind(CTavrinString(u"aa")), 2);
}

TEST(TavrinString, Concatenation) {
  EXPECT_EQ(W(CTavrinString(u"ab") + CTavrinString(u"cd")), u"abcd");
  EXPECT_EQ(W(CTavrinString(u"ab") + L'~'), u"ab~");
  // Appending a wchar_t outside the basic plane appends its surrogate pair.
  EXPECT_EQ(W(CTavrinString(u"ab") + L'\U0001F600'), (std::u16string{u'a', u'b', char16_t(0xD83D), char16_t(0xDE00)}));
}

// Each case gives one path and the expected results of ReplaceExtension(u"obj"), GetExtension,
// GetDirectory('/') and StripDirectory.
struct PathCase {
  const char* name;
  const char16_t* path;
  const char16_t* withObjExtension;
  const char16_t* extension;
  const char16_t* directory;  // GetDirectory('/')
  const char16_t* fileName;   // StripDirectory
};

class PathHelpers : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathHelpers, SplitAndRebuild) {
  const PathCase& c = GetParam();
  CTavrinString replaced(c.path);
  replaced.ReplaceExtension(u"obj");
  EXPECT_EQ(W(replaced), c.withObjExtension);
  EXPECT_EQ(W(CTavrinString(c.path).GetExtension()), c.extension);
  EXPECT_EQ(W(CTavrinString(c.path).GetDirectory(u'/')), c.directory);
  CTavrinString stripped(c.path);
  stripped.StripDirectory();
  EXPECT_EQ(W(stripped), c.fileName);
}

// Only a dot in the last component starts an extension. ReplaceExtension appends ".obj" when there
// is none and reuses a trailing dot ("model." becomes "model.obj"). GetDirectory turns every
// separator into the given one and keeps the final one. StripDirectory cuts after the last
// separator of either kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathHelpers,
    ::testing::Values(
        PathCase{"FbxName", u"/out/model.fbx", u"/out/model.obj", u"fbx", u"/out/", u"model.fbx"},
        PathCase{"NoExtension", u"/out/model", u"/out/model.obj", u"", u"/out/", u"model"},
        PathCase{"TrailingDot", u"model.", u"model.obj", u"", u"", u"model."},
        PathCase{"DoubleExtension", u"a.tar.gz", u"a.tar.obj", u"gz", u"", u"a.tar.gz"},
        // A dot in a folder name is not an extension: the intermediate files stay in the folder.
        PathCase{"DottedFolder", u"/home/u/proj.v2/model", u"/home/u/proj.v2/model.obj", u"",
                 u"/home/u/proj.v2/", u"model"},
        PathCase{"DottedFolders", u"/out/v1.2/model", u"/out/v1.2/model.obj", u"", u"/out/v1.2/", u"model"},
        PathCase{"DottedFolderBackslash", u"C:\\build.2\\model", u"C:\\build.2\\model.obj", u"",
                 u"C:/build.2/", u"model"},
        PathCase{"MixedSeparators", u"a/b\\c.txt", u"a/b\\c.obj", u"txt", u"a/b/", u"c.txt"},
        PathCase{"MixedSeparatorsOtherWay", u"a\\b/c.txt", u"a\\b/c.obj", u"txt", u"a/b/", u"c.txt"},
        PathCase{"LeadingSeparator", u"\\c.txt", u"\\c.obj", u"txt", u"/", u"c.txt"},
        PathCase{"Empty", u"", u".obj", u"", u"", u""},
        PathCase{"NonAscii", u"/d\u00e9j\u00e0/\u6a21\u578b.skp", u"/d\u00e9j\u00e0/\u6a21\u578b.obj", u"skp",
                 u"/d\u00e9j\u00e0/", u"\u6a21\u578b.skp"}),
    Testing::CaseName{});

TEST(TavrinString, GetDirectoryWithBackslashSeparator) {
  // With a backslash separator, forward slashes turn into backslashes too, and the trailing
  // separator stays.
  EXPECT_EQ(W(CTavrinString(u"a/b\\c.txt").GetDirectory(u'\\')), u"a\\b\\");
}

// path is the input, remaining is what GetParentDirectory leaves in the string, and answer is what
// it returns.
struct ParentCase {
  const char* name;
  const char16_t* path;
  const char16_t* remaining;
  const char16_t* answer;
};

class ParentDirectory : public ::testing::TestWithParam<ParentCase> {};

TEST_P(ParentDirectory, CutsOffTheLastComponent) {
  CTavrinString path(GetParam().path);
  const CTavrinString answer = path.GetParentDirectory();
  EXPECT_EQ(W(path), GetParam().remaining);
  EXPECT_EQ(W(answer), GetParam().answer);
}

// The string loses its last component and the call returns that component with a leading '/'.
// "C:\\a\\b\\" leaves "C:/a" and returns "/b", because the trailing separator is ignored and
// backslashes become slashes. A trailing ".." is dropped as well, and a lone component or "/"
// comes back without a separator.
INSTANTIATE_TEST_SUITE_P(Cases, ParentDirectory,
                         ::testing::Values(ParentCase{"TrailingSeparator", u"C:\\a\\b\\", u"C:/a", u"/b"},
                                           ParentCase{"BareDrive", u"C:\\", u"C:", u""},
                                           ParentCase{"SingleComponent", u"abc", u"", u"abc"},
                                           ParentCase{"Empty", u"", u"", u""},
                                           ParentCase{"TrailingDots", u"/a/b/..", u"/a", u"/b"},
                                           ParentCase{"Root", u"/", u"", u""},
                                           ParentCase{"AbsoluteSingle", u"/a", u"", u"/a"}),
                         Testing::CaseName{});

class LocateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name combines the run's random seed and the test name, so tests and runs do not
    // share a folder; remove_all then clears anything a previous run left there.
    root_ = std::filesystem::temp_directory_path() /
            ("locate-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // Saved so that TearDown can restore the working directory, which one test changes; it is
    // restored before root_ is removed so the process is not left inside a deleted folder.
    previous_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  void Touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    // The ofstream temporary writes one byte and is closed at the end of the statement, before any
    // probe runs.
    std::ofstream(p) << "x";
  }
  CTavrinString Str(const std::filesystem::path& p) { return CTavrinString(p.string().c_str()); }

  std::filesystem::path root_;
  std::filesystem::path previous_;
};

TEST_F(LocateFileTest, NameThatOpensIsAnsweredAndBaseIsUntouched) {
  Touch(root_ / "tex.png");
  CTavrinString base(u"D:\\m\\");
  // A name that opens as given is returned as it stands; base is neither used nor changed.
  EXPECT_EQ(CTavrinString::LocateFile(base, Str(root_ / "tex.png")), Str(root_ / "tex.png"));
  EXPECT_EQ(W(base), u"D:\\m\\");
}

TEST_F(LocateFileTest, FindsTheFileUnderLongerTailsOfItsOwnFolders) {
  Touch(root_ / "m" / "x" / "y" / "f.png");
  CTavrinString base = Str(root_ / "m") + u'\\';
  // LocateFile tries longer and longer tails of the missing path under base: "f.png", then
  // "y/f.png", then "x/y/f.png", which exists. It also strips base's trailing backslash, and the
  // answer uses '/' separators.
  const CTavrinString found = CTavrinString::LocateFile(base, CTavrinString(u"C:\\old\\x\\y\\f.png"));
  EXPECT_EQ(W(base), Str(root_ / "m").Wide());  // normalised: no trailing separator
  EXPECT_EQ(found.ToUtf8(), (root_ / "m").string() + "/x/y/f.png");
}

TEST_F(LocateFileTest, FileDirectlyUnderBaseIsTriedFirst) {
  Touch(root_ / "f.png");
  Touch(root_ / "y" / "f.png");
  CTavrinString base = Str(root_);
  // Both base/f.png and base/y/f.png exist; the shortest tail is tried first, so the file directly
  // under base wins.
  const CTavrinString found = CTavrinString::LocateFile(base, CTavrinString(u"x/y/f.png"));
  EXPECT_EQ(found.ToUtf8(), root_.string() + "//f.png");
}

TEST_F(LocateFileTest, MissingFileAnswersEmpty) {
  CTavrinString base = Str(root_);
  EXPECT_TRUE(CTavrinString::LocateFile(base, CTavrinString(u"x/y/f.png")).IsEmpty());
  EXPECT_TRUE(CTavrinString::LocateFile(base, CTavrinString(u"f.png")).IsEmpty());
}

TEST_F(LocateFileTest, FoldersAreNotFiles) {
  std::filesystem::create_directories(root_ / "f.png");
  CTavrinString base = Str(root_);
  // A folder with the file's name does not count as a match.
  EXPECT_TRUE(CTavrinString::LocateFile(base, CTavrinString(u"f.png")).IsEmpty());
}

TEST_F(LocateFileTest, EmptyBaseSearchesBelowTheCurrentFolder) {
  Touch(root_ / "y" / "f.png");
  std::filesystem::current_path(root_);
  CTavrinString base;
  // With an empty base the tails are tried relative to the current folder, which is why the test
  // switches into root_; the answer stays relative.
  EXPECT_EQ(W(CTavrinString::LocateFile(base, CTavrinString(u"/gone/y/f.png"))), u"y/f.png");
}

TEST_F(LocateFileTest, NonAsciiNamesSurviveTheProbe) {
  // The folder and file are created from UTF-8 byte names but searched for with UTF-16 text, and
  // the answer must match the bytes on disk.
  Touch(root_ / "\xe6\xa8\xa1\xe5\x9e\x8b" / "t\xc3\xa9x.png");
  CTavrinString base = Str(root_);
  const CTavrinString found = CTavrinString::LocateFile(base, CTavrinString(u"C:\\\u6a21\u578b\\t\u00e9x.png"));
  EXPECT_EQ(found.ToUtf8(), root_.string() + "/\xe6\xa8\xa1\xe5\x9e\x8b/t\xc3\xa9x.png");
}

}  // namespace
}  // namespace Tavrin
