// The texture writer: numbering, lookups of the last load, reported names and the written images.

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/components/component_fixture.h"

namespace Tavrin::Testing {
namespace {

using namespace Tavrin::Platform::Com;

// A face that some other component made.
class ForeignFace final : public SketchUpFace {
 public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    *object = iid == IUnknown::kIid || iid == SketchUpFace::kIid ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  HRESULT GetMesh(std::int32_t, SketchUpTextureWriterArg*, SketchUpMesh**) override { return E_FAIL; }
  HRESULT GetBackMaterial(SketchUpMaterial**) override { return E_FAIL; }
  HRESULT GetFrontMaterial(SketchUpMaterial**) override { return E_FAIL; }
  HRESULT GetUVHelper(std::int32_t, std::int32_t, SketchUpTextureWriterArg*, std::int32_t, IUnknown**) override {
    return E_FAIL;
  }
  HRESULT GetMeshWithUVHelper(std::int32_t, IUnknown*, SketchUpMesh**) override { return E_FAIL; }
};

class TextureWriter : public ::testing::Test {
 protected:
  // Faces 0 to 3 of the top level; group 0 and instance 0 are painted with "Roof".
  void Open(const std::string& brickName = "sub/dir/brick.tga") {
    folder_.Write("images/brick.png", "brick image");
    folder_.Write("images/roof.png", "roof image");
    folder_.Write("images/wall.jpg", "wall image");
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
    TAVRIN_COM_RAISING(ComponentApplication(), SketchUpDocumentCore, GetTextureWriter, object.Receive());
    writer_ = QueryRaw<SketchUpTextureWriterEx>(object.Get());
    ASSERT_TRUE(writer_);
    for (std::int32_t i = 0; i < 4; ++i) faces_[i] = FaceOf(top_.Get(), i);
  }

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
  void WriteAll(const std::string& folder) {
    const std::u16string wide(folder.begin(), folder.end());
    BstrHolder name(SysAllocString(wide.c_str()));
    TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, WriteAllTextures, name.Get(), 0);
  }

  ScratchFolder folder_;
  ComPtr<SketchUpDocument> document_;
  ComPtr<SketchUpEntities> top_;
  ComPtr<SketchUpTextureWriterEx> writer_;
  ComPtr<SketchUpFace> faces_[4];
};

TEST_F(TextureWriter, NumbersTexturesFromOneInTheOrderOfTheirFirstLoad) {
  Open();
  EXPECT_EQ(FaceIndex(0, false), 0) << "never loaded";
  EXPECT_EQ(LoadFace(0, false), 1);  // Brick
  EXPECT_EQ(LoadFace(0, true), 2);   // Roof
  EXPECT_EQ(LoadFace(1, true), 1) << "Brick again keeps its number";
  EXPECT_EQ(LoadFace(2, true), 3);   // Wall
  EXPECT_EQ(LoadFace(1, false), 0) << "Plain has no texture";
  EXPECT_EQ(LoadFace(3, true), 0) << "no material";

  EXPECT_EQ(FaceIndex(0, false), 1);
  EXPECT_EQ(FaceIndex(0, true), 2);
  EXPECT_EQ(FaceIndex(1, true), 1);
  EXPECT_EQ(FaceIndex(1, false), 0);
  EXPECT_EQ(FaceIndex(2, false), 0) << "the back of face 2 was never loaded";

  // Groups and instances answer their own last load.
  ComPtr<SketchUpGroup> group = GroupOf(top_.Get(), 0);
  ComPtr<SketchUpComponentInstance> instance = InstanceOf(top_.Get(), 0);
  std::int32_t index = -1;
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, GetGroupTextureIndex, group.Get(), &index);
  EXPECT_EQ(index, 0);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, LoadGroup, group.Get(), &index);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriter, GetGroupTextureIndex, group.Get(), &index);
  EXPECT_EQ(index, 2);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriterEx, GetComponentInstanceTextureIndex, instance.Get(), &index);
  EXPECT_EQ(index, 0);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriterEx, LoadComponentInstance, instance.Get(), &index);
  TAVRIN_COM_RAISING(writer_.Get(), SketchUpTextureWriterEx, GetComponentInstanceTextureIndex, instance.Get(), &index);
  EXPECT_EQ(index, 2);

  // A second face object of the same face is the same entity.
  EXPECT_EQ(FaceIndex(0, true), 2);
  faces_[0] = FaceOf(top_.Get(), 0);
  EXPECT_EQ(FaceIndex(0, true), 2);
}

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

  for (std::int32_t outside : {0, 4, -1}) {
    BstrHolder name;
    EXPECT_EQ(writer_->GetTextureFileName(outside, name.Receive()), E_INVALIDARG) << outside;
    EXPECT_EQ(name.Get(), nullptr);
  }
}

TEST_F(TextureWriter, WritesOnlyLoadedTexturesAndIntoTheCurrentFolderForAnEmptyFolder) {
  Open();
  LoadFace(2, true);
  ScratchFolder out;
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(out.Path().c_str()), 0);
  WriteAll("");
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(out.Read("wall.jpg"), "wall image");
  EXPECT_FALSE(out.Exists("brick.png"));
  EXPECT_FALSE(out.Exists("roof.TGA"));
}

TEST_F(TextureWriter, AnUnwritableFolderFailsWithTheReason) {
  Open();
  LoadFace(1, true);
  const std::u16string missing = u"/nonexistent/folder/";
  BstrHolder name(SysAllocString(missing.c_str()));
  EXPECT_EQ(writer_->WriteAllTextures(name.Get(), 0), E_FAIL);
  EXPECT_EQ(DescribeFailure(writer_.Get()),
            "SketchUpTextureWriter::WriteAllTextures: cannot write /nonexistent/folder/brick.png: No such file or "
            "directory");
}

TEST_F(TextureWriter, WritingIntoTheImagesOwnFolderLeavesTheImageIntact) {
  Open("brick.png");
  LoadFace(1, true);
  WriteAll(folder_.Path() + "images/");
  EXPECT_EQ(folder_.Read("images/brick.png"), "brick image");
}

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
  EXPECT_EQ(static_cast<void*>(base.Get()), static_cast<void*>(writer_.Get()));

  // The UV helper's mesh is the face's mesh.
  ComPtr<SketchUpTextureWriterArg> arg = QueryRaw<SketchUpTextureWriterArg>(writer_.Get());
  ComPtr<IUnknown> helper;
  TAVRIN_COM_RAISING(faces_[0].Get(), SketchUpFace, GetUVHelper, 1, 1, arg.Get(), 2, helper.Receive());
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(faces_[0].Get(), SketchUpFace, GetMeshWithUVHelper, 7, helper.Get(), mesh.Receive());
  std::int32_t points = 0;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPointCount, &points);
  EXPECT_EQ(points, 3);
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
  EXPECT_EQ(MaterialName(material.Get()), u"Zi\u00e9gel \U0001D11E");

  ComPtr<IUnknown> object;
  TAVRIN_COM_RAISING(ComponentApplication(), SketchUpDocumentCore, GetTextureWriter, object.Receive());
  ComPtr<SketchUpTextureWriterEx> writer = QueryRaw<SketchUpTextureWriterEx>(object.Get());
  std::int32_t index = 0;
  TAVRIN_COM_RAISING(writer.Get(), SketchUpTextureWriter, LoadFace, face.Get(), 1, &index);
  BstrHolder name;
  TAVRIN_COM_RAISING(writer.Get(), SketchUpTextureWriter, GetTextureFileName, index, name.Receive());
  EXPECT_EQ(TextOf(name.Get()), u"d\u00e9p\u00f4t/\u00e9t\u00e9.tga");

  ScratchFolder out;
  const std::u16string target(out.Path().begin(), out.Path().end());
  BstrHolder folderName(SysAllocString(target.c_str()));
  TAVRIN_COM_RAISING(writer.Get(), SketchUpTextureWriter, WriteAllTextures, folderName.Get(), 0);
  EXPECT_EQ(out.Read("\xc3\xa9t\xc3\xa9.png"), "image");
}

}  // namespace
}  // namespace Tavrin::Testing
