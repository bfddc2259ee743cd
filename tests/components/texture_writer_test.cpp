// The texture writer: numbering, lookups of the last load, reported names and the written images.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/components/component_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/second_user.h"

namespace Tavrin::Testing {
namespace {

using namespace Tavrin::Platform::Com;

// A face that some other component made.
class ForeignFace final : public SketchUpFace {
 public:
  // Answers only IUnknown and SketchUpFace, both with itself, so the writer can take it as a face
  // even though the component never made it; any other interface yields null and E_NOINTERFACE.
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    *object = iid == IUnknown::kIid || iid == SketchUpFace::kIid ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  // The count is fixed and nothing is ever deleted, because the one instance lives on the stack of
  // RefusesEntitiesItDidNotMake and must not free itself.
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  // Every face method fails, so this object carries no mesh, material or UV helper of its own.
  HRESULT GetMesh(std::int32_t, SketchUpTextureWriterArg*, SketchUpMesh**) override { return E_FAIL; }
  HRESULT GetBackMaterial(SketchUpMaterial**) override { return E_FAIL; }
  HRESULT GetFrontMaterial(SketchUpMaterial**) override { return E_FAIL; }
  HRESULT GetUVHelper(std::int32_t, std::int32_t, SketchUpTextureWriterArg*, std::int32_t, IUnknown**) override {
    return E_FAIL;
  }
  HRESULT GetMeshWithUVHelper(std::int32_t, IUnknown*, SketchUpMesh**) override { return E_FAIL; }
};

// Open builds the document and the writer; the helpers below wrap single writer calls so the tests
// read as sequences of loads and lookups.
class TextureWriter : public ::testing::Test {
 protected:
  // Faces 0 to 3 of the top level; group 0 and instance 0 are painted with "Roof".
  void Open(const std::string& brickName = "sub/dir/brick.tga") {
    // The images are written before the document opens because the materials name them by path
    // inside folder_.
    folder_.Write("images/brick.png", "brick image");
    folder_.Write("images/roof.png", "roof image");
    folder_.Write("images/wall.jpg", "wall image");
    // The Brick texture name is spliced in from brickName, so a test can choose it. Face 0 is Roof
    // in front and Brick behind, face 1 is Brick in front and Plain behind, face 2 is Wall in
    // front only, and face 3 has no material.
    document_ = MustOpen(folder_, R"({
      "materials": [
        {"name": "Brick", "texture": {"name": ")" + brickName + R"(", "image": "images/brick.png"}},
        {"name": "Roof", "color": [200, 0, 0], "texture": {"name": "roof.TGA", "image": "images/roof.png"}},
        {"name": "Wall", "texture": {"name": "c:\\textures\\wall.jpg", "image": "images/wall.jpg"}},
        {"name": "Plain", "color": [1, 2, 3]}
      ],
      "definitions": [{"name": "D"}],
      "entities": {
        "faces": [
          {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]], "front": "Roof", "back": "Brick"},
          {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]], "front": "Brick", "back": "Plain"},
          {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]], "front": "Wall"},
          {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]]}
        ],
        "groups": [{"material": "Roof"}],
        "instances": [{"definition": "D", "material": "Roof"}]
      }})");
    ASSERT_TRUE(document_);
    top_ = EntitiesOf(document_.Get());
    ComPtr<IUnknown> object;
    // The writer comes from the component application, not from document_, and is queried up to
    // the Ex interface so that both the base and the Ex methods are reachable through writer_.
    TAVRIN_COM_RAISING(ComponentApplication(), SketchUpDocumentCore, GetTextureWriter, object.Receive());
    writer_ = QueryRaw<SketchUpTextureWriterEx>(object.Get());
    ASSERT_TRUE(writer_);
    // Only indexes 0 to 3 are valid for the helpers below, since faces_ holds just these four face
    // objects.
    for (std::int32_t i = 0; i < 4; ++i) faces_[i] = FaceOf(top_.Get(), i);
  }

  // front maps to 1 and back to 0; loaded starts at -1, so an out value that was never set cannot
  // pass for the valid result 0.
  std::int32_t LoadFace(std::int32_t face, bool front) {
    std::int32_t loaded = -1;
    TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, LoadFace, faces_[face].Get(), front ? 1 : 0, &loaded);
    return loaded;
  }
  std::int32_t FaceIndex(std::int32_t face, bool front) {
    std::int32_t index = -1;
    TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, GetFaceTextureIndex, faces_[face].Get(), front ? 1 : 0,
                       &index);
    return index;
  }
  std::u16string FileName(std::int32_t index) {
    BstrHolder name;
    TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, GetTextureFileName, index, name.Receive());
    return TextOf(name.Get());
  }
  // Each byte of folder becomes one UTF-16 unit, which matches the path only when it is ASCII.
  void WriteAll(const std::string& folder) {
    const std::u16string wide(folder.begin(), folder.end());
    BstrHolder name(SysAllocString(wide.c_str()));
    TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, WriteAllTextures, name.Get(), 0);
  }

  // Members are destroyed in reverse order, so the faces, writer, entities and document are all
  // released before folder_ and its images go away.
  ScratchFolder folder_;
  ComPtr<SketchUpDocument> document_;
  ComPtr<SketchUpEntities> top_;
  ComPtr<SketchUpTextureWriterEx> writer_;
  ComPtr<SketchUpFace> faces_[4];
};

// The first texture loaded gets 1 and each new texture the next number: Brick 1, Roof 2, Wall 3. A
// texture seen again keeps its number, and a side without a texture answers 0 without using up a
// number.
TEST_F(TextureWriter, NumbersTexturesFromOneInTheOrderOfTheirFirstLoad) {
  Open();
  EXPECT_EQ(FaceIndex(0, false), 0) << "never loaded";
  EXPECT_EQ(LoadFace(0, false), 1);  // Brick
  EXPECT_EQ(LoadFace(0, true), 2);   // Roof
  EXPECT_EQ(LoadFace(1, true), 1) << "Brick again keeps its number";
  EXPECT_EQ(LoadFace(2, true), 3);   // Wall
  EXPECT_EQ(LoadFace(1, false), 0) << "Plain has no texture";
  EXPECT_EQ(LoadFace(3, true), 0) << "no material";

  // A lookup answers the last load of that side of that face, with no new numbering.
  EXPECT_EQ(FaceIndex(0, false), 1);
  EXPECT_EQ(FaceIndex(0, true), 2);
  EXPECT_EQ(FaceIndex(1, true), 1);
  EXPECT_EQ(FaceIndex(1, false), 0);
  // Face 2 has no back material either, so this stays 0.
  EXPECT_EQ(FaceIndex(2, false), 0) << "the back of face 2 was never loaded";

  // Groups and instances answer their own last load.
  ComPtr<SketchUpGroup> group = GroupOf(top_.Get(), 0);
  ComPtr<SketchUpComponentInstance> instance = InstanceOf(top_.Get(), 0);
  std::int32_t index = -1;
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, GetGroupTextureIndex, group.Get(), &index);
  EXPECT_EQ(index, 0);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, LoadGroup, group.Get(), &index);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, GetGroupTextureIndex, group.Get(), &index);
  // 2 because the group's Roof material was already numbered 2 by LoadFace(0, true).
  EXPECT_EQ(index, 2);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriterEx, GetComponentInstanceTextureIndex, instance.Get(), &index);
  EXPECT_EQ(index, 0);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriterEx, LoadComponentInstance, instance.Get(), &index);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriterEx, GetComponentInstanceTextureIndex, instance.Get(), &index);
  EXPECT_EQ(index, 2);

  // A second face object of the same face is the same entity.
  EXPECT_EQ(FaceIndex(0, true), 2);
  // A fresh face object replaces the first one, and the lookup still answers 2, so the writer
  // tells entities apart by the face and not by the object pointer.
  faces_[0] = FaceOf(top_.Get(), 0);
  EXPECT_EQ(FaceIndex(0, true), 2);
}

// The reported names keep folders, backslashes and case as the materials give them. The files on
// disk differ: sub/dir/brick.tga lands as brick.png with no brick.tga, roof.TGA keeps its name,
// and the backslash path of Wall is cut down to wall.jpg.
TEST_F(TextureWriter, ReportsTheNamesAsGivenAndWritesTheImagesUnderTheNamesLookedFor) {
  Open();
  LoadFace(0, false);
  LoadFace(0, true);
  LoadFace(2, true);
  EXPECT_EQ(FileName(1), u"sub/dir/brick.tga");
  EXPECT_EQ(FileName(2), u"roof.TGA");
  EXPECT_EQ(FileName(3), u"c:\\textures\\wall.jpg");

  ScratchFolder out;
  WriteAll(out.Path());
  EXPECT_EQ(out.Read("brick.png"), "brick image");
  EXPECT_EQ(out.Read("roof.TGA"), "roof image");
  EXPECT_EQ(out.Read("wall.jpg"), "wall image");
  EXPECT_FALSE(out.Exists("brick.tga"));

  // Only 1 to 3 were handed out: 0, one past the last number and a negative index all give
  // E_INVALIDARG and leave the name null.
  for (std::int32_t outside : {0, 4, -1}) {
    BstrHolder name;
    EXPECT_EQ(writer_->GetTextureFileName(outside, name.Receive()), E_INVALIDARG) << outside;
    EXPECT_EQ(name.Get(), nullptr);
  }
}

// Only face 2's Wall is loaded, so only wall.jpg may appear, and an empty folder name means the
// working directory, which is switched to out for the call.
TEST_F(TextureWriter, WritesOnlyLoadedTexturesAndIntoTheCurrentFolderForAnEmptyFolder) {
  Open();
  LoadFace(2, true);
  ScratchFolder out;
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(out.Path().c_str()), 0);
  WriteAll("");
  // The old working directory is restored right after the write, so the checks and the tests that
  // follow run where they started.
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(out.Read("wall.jpg"), "wall image");
  EXPECT_FALSE(out.Exists("brick.png"));
  EXPECT_FALSE(out.Exists("roof.TGA"));
}

// A folder that cannot be opened is named itself, not as the first image that would have gone there.
TEST_F(TextureWriter, AFolderThatCannotBeOpenedIsNamedWithTheReason) {
  Open();
  LoadFace(1, true);
  ScratchFolder out;
  out.Write("file", "not a folder");
  const struct {
    std::string folder, problem;
  } cases[] = {
      {"/nonexistent/folder/", "cannot open the folder /nonexistent/folder/: No such file or directory"},
      {"/nonexistent/folder/prefix-", "cannot open the folder /nonexistent/folder/: No such file or directory"},
      {out.Path() + "file/", "cannot open the folder " + out.Path() + "file/: Not a directory"},
  };
  for (const auto& c : cases) {
    const std::u16string wide(c.folder.begin(), c.folder.end());
    BstrHolder name(SysAllocString(wide.c_str()));
    EXPECT_EQ(writer_->WriteAllTextures(name.Get(), 0), E_FAIL) << c.folder;
    // DescribeFailure reads the text the writer kept for its last failure.
    EXPECT_EQ(DescribeFailure(writer_.Get()), "SketchUpTextureWriter::WriteAllTextures: " + c.problem);
  }
}

// A drop box (mode 1733) of another user: this user may enter it and make files there, not list it.
// The images are written, and written again over this user's own ones.
TEST_F(TextureWriter, WritesIntoAFolderThatMayBeEnteredAndWrittenButNotListed) {
  // InChildAs switches to kSecondUser in a child process, which needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  Open();
  LoadFace(0, false);
  LoadFace(0, true);
  ScratchFolder out;
  const std::string drop = out.Path() + "drop/";
  // out gets 0755 so the second user may pass through it. mkdir's mode is reduced by the umask, so
  // the drop mode is set afterwards with chmod: 01733 is the sticky bit with write and search but
  // no read for group and others.
  ASSERT_EQ(::chmod(out.Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(drop.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(drop.c_str(), 01733), 0);
  // The source images must be readable by the second user: folders 0755 and files 0644.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
  for (const char* image : {"images", "images/brick.png", "images/roof.png"}) {
    ASSERT_EQ(::chmod((folder_.Path() + image).c_str(), std::string(image) == "images" ? 0755 : 0644), 0);
  }
  // The lambda runs in a child as the second user and returns its answer as text. The second round
  // writes again over the files that the same user made in the first round.
  const std::string answer = InChildAs(kSecondUser, [&] {
    for (int round = 0; round < 2; ++round) {
      const std::u16string wide(drop.begin(), drop.end());
      BstrHolder name(SysAllocString(wide.c_str()));
      if (writer_->WriteAllTextures(name.Get(), 0) != S_OK) return DescribeFailure(writer_.Get());
    }
    return std::string("written");
  });
  EXPECT_EQ(answer, "written");
  EXPECT_EQ(out.Read("drop/brick.png"), "brick image");
  EXPECT_EQ(out.Read("drop/roof.TGA"), "roof image");
}

TEST_F(TextureWriter, WritingIntoTheImagesOwnFolderLeavesTheImageIntact) {
  // The Brick texture is named like its own image, so writing into images/ targets the source file
  // itself, and its content must survive.
  Open("brick.png");
  LoadFace(1, true);
  WriteAll(folder_.Path() + "images/");
  EXPECT_EQ(folder_.Read("images/brick.png"), "brick image");
}

// A folder that others may write, such as /tmp named by TAVRIN_TEMP_DIR, may hold entries that
// another user planted under an image's name. An image is never written through a link at its name,
// whoever made the link and wherever it stands; in a folder that others may write (sticky or not), a
// file is replaced only when it is this user's own.
struct PlantedEntryCase {
  // CaseName uses this as the test instance name.
  const char* name;
  // Applied with chmod after the chown, so the folder ends with exactly this mode.
  mode_t folderMode;
  uid_t folderOwner;
  enum Kind { kLink, kFile, kFifo } kind;  // a link points at a file outside the folder
  uid_t entryOwner;
  const char* problem;  // after "cannot write <folder>brick.png: "; null: the image is written
};

// A marker that the owner lambda in the test turns into geteuid() when the test runs.
constexpr uid_t kThisUser = static_cast<uid_t>(-1);  // whoever runs the test
// Fixed ids other than the runner's, which the test only hands to chown and lchown.
constexpr uid_t kAnotherUser = 65534;
constexpr uid_t kAThirdUser = 65533;
constexpr const char* kLinkRefused = "it is a symbolic link, which an image is never written through";
constexpr const char* kFileOfAnother = "it belongs to another user in a folder others can write";

// Links are refused in every folder mode and for every owner. Files are refused only when another
// user owns them and others may write the folder (0777 or 01777), even when that user also owns
// the folder. Under 0755 any file is replaced. A FIFO fails at once with the ENXIO text that a
// non-blocking write-only open reports when no reader is present.
const PlantedEntryCase kPlantedEntries[] = {
    {"LinkOfAnotherUserInASharedFolderIsRefused", 01777, kThisUser, PlantedEntryCase::kLink, kAnotherUser,
     kLinkRefused},
    {"LinkOfAnotherUserInAnotherUsersSharedFolderIsRefused", 01777, kAThirdUser, PlantedEntryCase::kLink,
     kAnotherUser, kLinkRefused},
    {"LinkOfThisUserInASharedFolderIsRefused", 01777, kAnotherUser, PlantedEntryCase::kLink, kThisUser, kLinkRefused},
    {"LinkOfTheFolderOwnerIsRefused", 01777, kAnotherUser, PlantedEntryCase::kLink, kAnotherUser, kLinkRefused},
    {"LinkOfAnotherUserWithoutTheStickyBitIsRefused", 0777, kAnotherUser, PlantedEntryCase::kLink, kAnotherUser,
     kLinkRefused},
    {"LinkInAFolderOnlyItsOwnerWritesIsRefused", 0755, kThisUser, PlantedEntryCase::kLink, kThisUser, kLinkRefused},
    {"FileOfAnotherUserInASharedFolderIsRefused", 01777, kThisUser, PlantedEntryCase::kFile, kAnotherUser,
     kFileOfAnother},
    {"FileOfTheSharedFolderOwnerIsRefused", 01777, kAnotherUser, PlantedEntryCase::kFile, kAnotherUser,
     kFileOfAnother},
    {"FileOfAnotherUserWithoutTheStickyBitIsRefused", 0777, kAnotherUser, PlantedEntryCase::kFile, kAnotherUser,
     kFileOfAnother},
    {"FileOfThisUserIsReplaced", 01777, kThisUser, PlantedEntryCase::kFile, kThisUser, nullptr},
    {"FileOfAnotherUserInAFolderOnlyItsOwnerWritesIsReplaced", 0755, kThisUser, PlantedEntryCase::kFile,
     kAnotherUser, nullptr},
    // Waiting for a reader would hang the import for ever.
    {"FifoWithoutAReaderIsRefusedAtOnce", 0755, kThisUser, PlantedEntryCase::kFifo, kThisUser,
     "No such device or address"},
    {"FifoInASharedFolderIsRefusedAtOnce", 01777, kThisUser, PlantedEntryCase::kFifo, kAnotherUser,
     "No such device or address"},
};

class PlantedEntry : public TextureWriter, public ::testing::WithParamInterface<PlantedEntryCase> {};

TEST_P(PlantedEntry, IsWrittenOnlyWhereAPlainCreateInAProtectedFolderWould) {
  const PlantedEntryCase& c = GetParam();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving files to other users needs root";
  }
  // The folder and the entry are owned by the uid the case gives; kThisUser becomes the running
  // uid.
  const auto owner = [](uid_t uid) { return uid == kThisUser ? ::geteuid() : uid; };
  Open();
  // Only Brick is loaded, so brick.png is the single file the writer tries to make.
  LoadFace(1, true);  // Brick: written as brick.png

  ScratchFolder out;
  // earlier is longer than the image, so a replacement that kept the old length would not read
  // back as exactly "brick image".
  const std::string earlier = "what stood there before, longer than the image";
  const std::string victim = out.Write("victim", earlier);
  const std::string folder = out.Path() + "shared/";
  const std::string entry = folder + "brick.png";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::chown(folder.c_str(), owner(c.folderOwner), owner(c.folderOwner)), 0);
  ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
  switch (c.kind) {
    case PlantedEntryCase::kLink: ASSERT_EQ(::symlink(victim.c_str(), entry.c_str()), 0); break;
    // Made by root through the scratch folder, then handed to its case owner by the lchown below.
    case PlantedEntryCase::kFile: out.Write("shared/brick.png", earlier); break;
    case PlantedEntryCase::kFifo: ASSERT_EQ(::mkfifo(entry.c_str(), 0666), 0); break;
  }
  // lchown changes the owner of the link itself, not of the victim it points at.
  ASSERT_EQ(::lchown(entry.c_str(), owner(c.entryOwner), owner(c.entryOwner)), 0);

  const std::u16string wide(folder.begin(), folder.end());
  BstrHolder name(SysAllocString(wide.c_str()));
  const HRESULT status = writer_->WriteAllTextures(name.Get(), 0);
  // For a link, the file that a write through it would change is the victim, so that is the one
  // checked.
  const std::string written = c.kind == PlantedEntryCase::kLink ? victim : entry;
  if (c.problem == nullptr) {
    EXPECT_EQ(status, S_OK) << DescribeFailure(writer_.Get());
    // Read takes a name relative to out, hence the prefix is cut off.
    EXPECT_EQ(out.Read(written.substr(out.Path().size())), "brick image");
  } else {
    EXPECT_EQ(status, E_FAIL);
    EXPECT_EQ(DescribeFailure(writer_.Get()),
              "SketchUpTextureWriter::WriteAllTextures: cannot write " + entry + ": " + c.problem);
    // Opening a FIFO for reading would block with no writer, so its content is not checked.
    if (c.kind != PlantedEntryCase::kFifo) {
      EXPECT_EQ(out.Read(written.substr(out.Path().size())), earlier);
    }
  }
  // lstat looks at the entry itself, so a link is seen as a link and not as its target.
  struct stat planted {};
  ASSERT_EQ(::lstat(entry.c_str(), &planted), 0);
  EXPECT_EQ(S_ISLNK(planted.st_mode), c.kind == PlantedEntryCase::kLink) << "the entry keeps its kind";
  EXPECT_EQ(S_ISFIFO(planted.st_mode), c.kind == PlantedEntryCase::kFifo);
}

INSTANTIATE_TEST_SUITE_P(SharedFolders, PlantedEntry, ::testing::ValuesIn(kPlantedEntries), Testing::CaseName{});

// A null face gives E_POINTER. A face from elsewhere gives E_INVALIDARG for both loading and
// lookup, with a failure text naming the load.
TEST_F(TextureWriter, RefusesEntitiesItDidNotMake) {
  Open();
  std::int32_t index = -1;
  EXPECT_EQ(writer_->LoadFace(nullptr, 1, &index), E_POINTER);
  ForeignFace foreign;
  EXPECT_EQ(writer_->LoadFace(&foreign, 1, &index), E_INVALIDARG);
  EXPECT_EQ(DescribeFailure(writer_.Get()), "SketchUpTextureWriter::LoadFace: not an entity of this component");
  EXPECT_EQ(writer_->GetFaceTextureIndex(&foreign, 1, &index), E_INVALIDARG);
}

TEST_F(TextureWriter, AnswersTheWriterArgumentAndItsBaseInterface) {
  Open();
  EXPECT_TRUE(QueryRaw<SketchUpTextureWriterArg>(writer_.Get()));
  ComPtr<SketchUpTextureWriter> base = QueryRaw<SketchUpTextureWriter>(writer_.Get());
  // The base interface comes back at the same address as the Ex one.
  EXPECT_EQ(static_cast<void*>(base.Get()), static_cast<void*>(writer_.Get()));

  // The UV helper's mesh is the face's mesh.
  ComPtr<SketchUpTextureWriterArg> arg = QueryRaw<SketchUpTextureWriterArg>(writer_.Get());
  ComPtr<IUnknown> helper;
  // The helper is made from face 0 with the writer as its argument, and the mesh built with it has
  // face 0's three points.
  TAVRIN_COM_RAISING(faces_[0].Get(), SketchUpFace, GetUVHelper, 1, 1, arg.Get(), 2, helper.Receive());
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(faces_[0].Get(), SketchUpFace, GetMeshWithUVHelper, 7, helper.Get(), mesh.Receive());
  std::int32_t points = 0;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPointCount, &points);
  EXPECT_EQ(points, 3);
  // The helper is bound to face 0: face 1 refuses it with E_INVALIDARG, and refuses a null helper
  // with E_POINTER.
  EXPECT_EQ(faces_[1]->GetMeshWithUVHelper(7, helper.Get(), mesh.Receive()), E_INVALIDARG) << "another face's helper";
  EXPECT_EQ(faces_[1]->GetMeshWithUVHelper(7, nullptr, mesh.Receive()), E_POINTER);
}

}  // namespace
}  // namespace Tavrin::Testing

namespace Tavrin::Testing {
namespace {

TEST(TextureWriterText, NamesBeyondAsciiComeBackAsTheyWereWritten) {
  ScratchFolder folder;
  folder.Write("image.png", "image");
  ComPtr<SketchUpDocument> document = MustOpen(folder, R"({
    "materials": [{"name": "Zi\u00e9gel \ud834\udd1e", "texture": {"name": "d\u00e9p\u00f4t/\u00e9t\u00e9.tga", "image": "image.png"}}],
    "entities": {"faces": [{"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]], "front": "Zi\u00e9gel \ud834\udd1e"}]}})");
  ASSERT_TRUE(document);
  ComPtr<SketchUpFace> face = FaceOf(EntitiesOf(document.Get()).Get(), 0);
  ComPtr<SketchUpMaterial> material;
  TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetFrontMaterial, material.Receive());
  // The JSON surrogate pair in the material name comes back as a single code point beyond the
  // basic plane.
  EXPECT_EQ(MaterialName(material.Get()), u"Zi\u00e9gel \U0001D11E");

  ComPtr<IUnknown> object;
  TAVRIN_COM_RAISING(ComponentApplication(), SketchUpDocumentCore, GetTextureWriter, object.Receive());
  ComPtr<SketchUpTextureWriterEx> writer = QueryRaw<SketchUpTextureWriterEx>(object.Get());
  std::int32_t index = 0;
  TAVRIN_COM_RAISING(writer.Get(), SketchUpTextureWriter, LoadFace, face.Get(), 1, &index);
  BstrHolder name;
  TAVRIN_COM_RAISING(writer.Get(), SketchUpTextureWriter, GetTextureFileName, index, name.Receive());
  // The texture name comes back unchanged, non-ASCII letters and folder part included.
  EXPECT_EQ(TextOf(name.Get()), u"d\u00e9p\u00f4t/\u00e9t\u00e9.tga");

  ScratchFolder out;
  // Widened byte by byte, which gives the right UTF-16 only because the scratch path is ASCII.
  const std::u16string target(out.Path().begin(), out.Path().end());
  BstrHolder folderName(SysAllocString(target.c_str()));
  TAVRIN_COM_RAISING(writer.Get(), SketchUpTextureWriter, WriteAllTextures, folderName.Get(), 0);
  // The written file is looked for by the raw bytes of its name, so this also fixes how a
  // non-ASCII name is encoded on disk.
  EXPECT_EQ(out.Read("\xc3\xa9t\xc3\xa9.png"), "image");
}

}  // namespace
}  // namespace Tavrin::Testing
