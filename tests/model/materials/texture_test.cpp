/*
 * Tests CTavrinTexture. SetFileName turns backslashes into slashes and, unless told to keep them,
 * resets the angle, the scales and the folder. Writing through the reflected data member has the
 * same effect only once NotifyDataMemberChanged is called. ResolveFilePath answers the name as it
 * is when the name opens, and otherwise puts the folder in front. The record holds five values
 * without the folder, and a loaded name is not normalised. The resolve tests make files in a
 * scratch directory created and removed around each test.
 */
#include "model/materials/texture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// A texture whose settings all differ from their construction values.
CTavrinTexture Customised() {
  // A default texture has angle 0, scales 1 and an empty folder, so every value set here shows
  // whether a later call kept or reset it.
  CTavrinTexture texture;
  texture.SetFileName(u"/old/stone.png", false);
  texture.SetAngle(30.0);
  texture.SetScales(2.0, 3.0);
  texture.SetFolder(u"/textures/");
  return texture;
}

struct FileNameCase {
  // Labels the instantiated case in the test name.
  const char* name;
  const char16_t* given;
  bool keepSettings;
  // The name GetFileName should answer after the call.
  const char16_t* stored;
};

class TextureSetFileName : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(TextureSetFileName, StoresSlashSeparatedNameAndKeepsOrResetsTheSettings) {
  const FileNameCase& c = GetParam();
  CTavrinTexture texture = Customised();
  texture.SetFileName(c.given, c.keepSettings);
  EXPECT_EQ(texture.GetFileName(), CTavrinString(c.stored));
  // A reset means angle 0, both scales 1 and an empty folder.
  EXPECT_EQ(texture.GetAngle(), c.keepSettings ? 30.0 : 0.0);
  EXPECT_EQ(texture.GetUScale(), c.keepSettings ? 2.0 : 1.0);
  EXPECT_EQ(texture.GetVScale(), c.keepSettings ? 3.0 : 1.0);
  EXPECT_EQ(texture.GetFolder(), CTavrinString(c.keepSettings ? u"/textures/" : u""));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextureSetFileName,
    ::testing::Values(FileNameCase{"BackslashesBecomeSlashes", u"C:\\maps\\wood\\oak.jpg", false, u"C:/maps/wood/oak.jpg"},
                      FileNameCase{"MixedSeparatorsKeepingSettings", u"maps\\wood/oak.jpg", true, u"maps/wood/oak.jpg"},
                      FileNameCase{"SlashesStayAsTheyAre", u"/srv/maps/oak.jpg", false, u"/srv/maps/oak.jpg"},
                      FileNameCase{"EmptyNameStillResets", u"", false, u""}),
    Testing::CaseName{});

TEST(Texture, ReflectedFileNameChangeNormalisesAndResets) {
  CTavrinTexture texture = Customised();
  int code = 0;
  CTavrinString memberName;
  EXPECT_EQ(texture.GetDataMemberCount(), 1);
  // Index 0 yields a pointer to the stored file name string, so the write below skips the
  // normalisation that SetFileName does.
  auto* fileName = static_cast<CTavrinString*>(texture.GetDataMember(0, &code, &memberName, false));
  ASSERT_NE(fileName, nullptr);
  EXPECT_EQ(code, MemberType::kFileName);
  EXPECT_EQ(memberName, CTavrinString(u"Texture Filename"));
  *fileName = u"maps\\slate.png";
  EXPECT_EQ(texture.GetAngle(), 30.0);  // not told yet
  // The notification does what SetFileName does with keepSettings false: it normalises the
  // separators and resets the other settings.
  texture.NotifyDataMemberChanged(0);
  EXPECT_EQ(texture.GetFileName(), CTavrinString(u"maps/slate.png"));
  EXPECT_EQ(texture.GetAngle(), 0.0);
  EXPECT_EQ(texture.GetUScale(), 1.0);
  EXPECT_EQ(texture.GetVScale(), 1.0);
  EXPECT_TRUE(texture.GetFolder().IsEmpty());
  // Index 1 and index -1 are outside the single member, so no pointer is returned.
  EXPECT_EQ(texture.GetDataMember(1, &code, &memberName, false), nullptr);
  EXPECT_EQ(texture.GetDataMember(-1, &code, &memberName, false), nullptr);
}

TEST(Texture, CopiesAndAssignmentTakeEverySetting) {
  const CTavrinTexture source = Customised();
  const CTavrinTexture copy(source);
  CTavrinTexture assigned;
  assigned = source;
  const CTavrinTexture& self = assigned;
  // Self-assignment through a reference must leave every setting as it was.
  assigned = self;  // changes nothing
  const CTavrinTexture* copies[] = {&copy, &assigned};
  for (const CTavrinTexture* texture : copies) {
    EXPECT_EQ(texture->GetFileName(), CTavrinString(u"/old/stone.png"));
    EXPECT_EQ(texture->GetAngle(), 30.0);
    EXPECT_EQ(texture->GetUScale(), 2.0);
    EXPECT_EQ(texture->GetVScale(), 3.0);
    EXPECT_EQ(texture->GetFolder(), CTavrinString(u"/textures/"));
  }
}

class TextureResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name make a directory name of its own for each test. Anything
    // already there is removed first, so earlier leftovers cannot change the result.
    root_ = std::filesystem::temp_directory_path() /
            ("texture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Builds a full path inside the scratch directory, as the texture stores it.
  CTavrinString Path(const std::string& name) const { return CTavrinString((root_ / name).string().c_str()); }

  std::filesystem::path root_;
};

TEST_F(TextureResolve, NameThatOpensIsAnsweredAsItIs) {
  std::ofstream(root_ / "oak.png") << "x";
  CTavrinTexture texture;
  texture.SetFileName(Path("oak.png"), false);
  texture.SetFolder(u"/elsewhere/");
  // The name opens, so the folder set here is not put in front.
  EXPECT_EQ(texture.ResolveFilePath(), Path("oak.png"));
}

TEST_F(TextureResolve, NameThatDoesNotOpenGetsTheFolderPutBefore) {
  std::filesystem::create_directories(root_ / "folder.png");
  ASSERT_EQ(::mkfifo((root_ / "pipe.png").c_str(), 0600), 0);
  CTavrinTexture texture;
  // A missing file, a directory and a FIFO are all treated as names that do not open.
  for (const char* name : {"missing.png", "folder.png", "pipe.png"}) {
    // keepSettings false clears the folder set in the previous round, so each "no folder" check
    // starts without one.
    texture.SetFileName(Path(name), false);
    EXPECT_EQ(texture.ResolveFilePath(), Path(name)) << name << " with no folder";
    texture.SetFolder(u"/textures/");
    // The folder is joined to the name by plain concatenation, even though the name is already a
    // full path.
    EXPECT_EQ(texture.ResolveFilePath(), CTavrinString(u"/textures/") + Path(name)) << name;
  }
  texture.SetFileName(u"oak.png", false);
  texture.SetFolder(CTavrinString(root_.string().c_str()));  // no separator is put between
  EXPECT_EQ(texture.ResolveFilePath(), CTavrinString(root_.string().c_str()) + CTavrinString(u"oak.png"));
}

TEST(Texture, EmptyNameResolvesToEmptyWithoutTheFolder) {
  CTavrinTexture texture;
  texture.SetFolder(u"/textures/");
  // With an empty name the result is empty, and the folder is not put in front.
  EXPECT_TRUE(texture.ResolveFilePath().IsEmpty());
}

TEST(Texture, RecordRoundTripsAndStopsAtTheFirstFailure) {
  CTavrinTexture fresh;
  RecordingArchive archive;
  ASSERT_TRUE(fresh.Save(archive));
  // A fresh texture saves Int(1), the empty name, angle 0 and both scales 1. The folder is not
  // among the values.
  EXPECT_EQ(archive.Values(), (std::vector<ArchiveValue>{ArchiveValue::Int(1), ArchiveValue::String(u""),
                                                         ArchiveValue::Double(0.0), ArchiveValue::Double(1.0),
                                                         ArchiveValue::Double(1.0)}));

  CTavrinTexture source = Customised();
  RecordingArchive saved;
  ASSERT_TRUE(source.Save(saved));
  // A name stored with backslashes is kept as read; the folder is not archived.
  std::vector<ArchiveValue> values = saved.Values();
  // Value 1 is the file name. Changing it to a name with backslashes shows that Load does not
  // normalise.
  values[1] = ArchiveValue::String(u"maps\\stone.png");
  RecordingArchive withBackslashes(values);
  CTavrinTexture loaded;
  ASSERT_TRUE(loaded.Load(withBackslashes));
  EXPECT_TRUE(withBackslashes.AllRead());
  EXPECT_EQ(loaded.GetFileName(), CTavrinString(u"maps\\stone.png"));
  EXPECT_EQ(loaded.GetAngle(), 30.0);
  EXPECT_EQ(loaded.GetUScale(), 2.0);
  EXPECT_EQ(loaded.GetVScale(), 3.0);
  EXPECT_TRUE(loaded.GetFolder().IsEmpty());

  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return source.Save(a); }));
  // Loading from the saved record is also run against archives that fail. The helper's result must
  // be true.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinTexture().Load(a); }, saved));
}

}  // namespace
}  // namespace Tavrin
