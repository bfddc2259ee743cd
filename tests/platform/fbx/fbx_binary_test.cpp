// The binary layout, checked by an independent record reader.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fbx/binary_writer.h"
#include "platform/fbx/exporter.h"
#include "platform/fbx/file_records.h"
#include "platform/fbx/manager.h"
#include "platform/fbx/scene.h"
#include "platform/fbx/scene_content.h"
#include "platform/fbx/text_dump.h"
#include "tests/platform/fbx/fbx_test_support.h"
#include "tests/platform/fbx/sample_scene.h"

namespace Tavrin::Platform::Fbx::Testing {
namespace {

// A failed gather is reported but does not stop the test, and the records are built from whatever
// content was gathered.
std::vector<Record> SceneRecords(const Scene& scene, SceneContent& content) {
  std::string error;
  EXPECT_TRUE(GatherSceneContent(scene, content, error)) << error;
  return BuildFileRecords(scene, content);
}

// Initialize must come before Export; the file is read back whole so tests can parse the exact
// bytes.
std::string WriteFile(const Scene& scene, const TempFolder& folder) {
  const std::string path = folder.File("scene.fbx");
  Exporter exporter;
  EXPECT_TRUE(exporter.Initialize(path));
  EXPECT_TRUE(exporter.Export(scene)) << exporter.GetLastErrorString();
  return ReadBytes(path);
}

TEST(FbxBinary, ReadsBackAsTheRecordTreeItWasWrittenFrom) {
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  SceneContent content;
  const std::vector<Record> records = SceneRecords(*scene, content);
  TempFolder folder;
  const std::string bytes = WriteFile(*scene, folder);
  // The writer's size formula and the bytes actually written must agree.
  EXPECT_EQ(bytes.size(), BinarySize(records));

  std::vector<Record> parsed;
  std::string error;
  // A reader independent of the writer parses the bytes, so a shared mistake in both cannot hide.
  ASSERT_TRUE(ReadBinaryRecords(bytes, parsed, error)) << error;
  // The text dump shows every name, type code and value, arrays included.
  EXPECT_EQ(DumpText(parsed), DumpText(records));

  std::vector<std::string> names;
  for (const Record& r : parsed) names.push_back(r.name);
  // The top-level records must appear in exactly this order.
  EXPECT_EQ(names, (std::vector<std::string>{"FBXHeaderExtension", "GlobalSettings", "Documents",
                                             "References", "Definitions", "Objects",
                                             "Connections"}));
}

TEST(FbxBinary, CountsInTheDefinitionsMatchTheObjects) {
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  SceneContent content;
  const std::vector<Record> records = SceneRecords(*scene, content);
  const Record* definitions = Find(records, "Definitions");
  const Record* objects = Find(records, "Objects");
  ASSERT_TRUE(definitions && objects);
  std::int64_t total = 0;
  // Each ObjectType's Count must equal the number of Objects children of that kind. GlobalSettings
  // is counted as 1 although it is no Objects child.
  for (const Record* type : FindAll(*definitions, "ObjectType")) {
    const std::string kind = type->properties[0].AsText();
    const std::int64_t count = Find(*type, "Count")->properties[0].AsInteger();
    total += count;
    if (kind == "GlobalSettings") {
      EXPECT_EQ(count, 1);
    } else {
      EXPECT_EQ(count, static_cast<std::int64_t>(FindAll(*objects, kind).size())) << kind;
    }
  }
  // The Definitions-level Count is the sum over all types.
  EXPECT_EQ(Find(*definitions, "Count")->properties[0].AsInteger(), total);
  // Group, Wall, Cam, Spot, Sun; the wall's geometry; a marker, a camera and two lights;
  // Brick; its texture and video.
  EXPECT_EQ(total, 1 + 5 + 1 + 4 + 1 + 2);
}

TEST(FbxBinary, WritesTheNodePropertiesAsGiven) {
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  SceneContent content;
  const std::vector<Record> records = SceneRecords(*scene, content);
  const std::string dump = DumpText(records);
  // Spot lines of the dump state what the file holds.
  for (const char* line : {
           "P: \"RotationActive\", \"bool\", \"\", \"\", 1",
           "P: \"PostRotation\", \"Vector3D\", \"Vector\", \"\", 0, -90, 0",
           "P: \"PostRotation\", \"Vector3D\", \"Vector\", \"\", -90, 0, 0",
           "P: \"Visibility\", \"Visibility\", \"\", \"A\", 0",
           "P: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\", 2, 2, 2",
           "P: \"TavrinOpacity\", \"Number\", \"TavrinOpacity\", \"U\", 0.25",
           "P: \"ShadingModel\", \"KString\", \"\", \"\", \"Phong\"",
           "P: \"LightType\", \"enum\", \"\", \"\", 2",
           "P: \"Cone angle\", \"Number\", \"\", \"A\", 30",
           "P: \"Intensity\", \"Number\", \"\", \"A\", 2.5",
           "P: \"ApertureMode\", \"enum\", \"\", \"\", 1",
           "P: \"FieldOfView\", \"FieldOfView\", \"\", \"A\", 57.82",  // across a 4:3 picture 45 high
           "P: \"FilmHeight\", \"double\", \"Number\", \"\", 0.612",
           "P: \"NearPlane\", \"double\", \"Number\", \"\", 0.001",
           "P: \"UVSet\"",  // never set: not written
           "Model: ",
       }) {
    // Every line must be present except the UVSet one, which must be absent.
    const bool expected = std::strcmp(line, "P: \"UVSet\"") != 0;
    EXPECT_EQ(dump.find(line) != std::string::npos, expected) << line;
  }
  // The camera and the post-rotated spot light have rotation on, the sun not.
  std::size_t rotationActive = 0;
  // Each search restarts one byte past the previous hit, so every occurrence is counted once.
  for (std::size_t at = dump.find("RotationActive"); at != std::string::npos;
       at = dump.find("RotationActive", at + 1)) {
    ++rotationActive;
  }
  EXPECT_EQ(rotationActive, 2u);
  EXPECT_NE(dump.find("C: \"OP\""), std::string::npos);
  EXPECT_NE(dump.find("\"DiffuseColor\"\n"), std::string::npos);
  EXPECT_NE(dump.find("Model: 1"), std::string::npos);
  EXPECT_NE(dump.find("\"Model::Wall\", \"Mesh\""), std::string::npos);
}

// The empty scene is declared Z-up, then converted to Y-up, so the file must state Y as the up
// axis (1) and Z as the original (2).
TEST(FbxBinary, AnEmptySceneIsAValidFileDeclaredYUpFromZUp) {
  Manager manager;
  Scene* scene = manager.CreateScene("");
  scene->GetGlobalSettings().SetAxisSystem(AxisSystem::ZUpRightHanded());
  AxisSystem::YUpRightHanded().ConvertScene(*scene);
  TempFolder folder;
  const std::string bytes = WriteFile(*scene, folder);
  std::vector<Record> parsed;
  std::string error;
  ASSERT_TRUE(ReadBinaryRecords(bytes, parsed, error)) << error;
  const Record* settings = Find(parsed, "GlobalSettings");
  ASSERT_NE(settings, nullptr);
  // Index 4 is the first value of a P record, after name, type, label and flags.
  EXPECT_EQ(FindP(*settings, "UpAxis")->properties[4].AsInteger(), 1);
  EXPECT_EQ(FindP(*settings, "OriginalUpAxis")->properties[4].AsInteger(), 2);
  // Objects is still written, just with no children.
  EXPECT_TRUE(Find(parsed, "Objects")->children.empty());

  Assimp::Importer importer;
  // Assimp serves as a second, outside reader; the empty scene must give a root with no children.
  const aiScene* read = ReadWithAssimp(importer, folder.File("scene.fbx"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mRootNode->mNumChildren, 0u);
}

TEST(FbxBinary, NullRecordsCloseRecordsWithChildrenOrWithoutProperties) {
  std::vector<Record> records(3);
  records[0].name = "Leaf";
  records[0].Add(Property::Int32(7));
  records[1].name = "Empty";
  records[2].name = "Parent";
  records[2].Add(Property::Int16(-2)).Add(Property::Bool(true)).Add(Property::Float(1.5f));
  records[2].Add(Property::Int64(-5)).Add(Property::Raw(std::string("\0\1", 2)));
  records[2].AddChild("Child").Add(Property::DoubleArray({1.0, -2.5}));
  records[2].AddChild("Ints").Add(Property::Int32Array({}));

  TempFolder folder;
  std::FILE* file = std::fopen(folder.File("r.fbx").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string error;
  ASSERT_TRUE(WriteBinary(file, records, error)) << error;
  std::fclose(file);
  const std::string bytes = ReadBytes(folder.File("r.fbx"));

  // Leaf: 13 + 4 + 5 bytes and no null record; Empty: 13 + 5 + a null record of 13.
  std::uint32_t leafEnd = 0, emptyEnd = 0;
  // The test reads the first record at offset 27, right after the file header. Each record begins
  // with the absolute offset where it ends, so reading at leafEnd gives the next record's end.
  std::memcpy(&leafEnd, bytes.data() + 27, 4);
  std::memcpy(&emptyEnd, bytes.data() + leafEnd, 4);
  EXPECT_EQ(leafEnd, 27u + 13 + 4 + 5);
  EXPECT_EQ(emptyEnd, leafEnd + 13 + 5 + 13);
  // The closing null record is 13 zero bytes.
  EXPECT_EQ(bytes.substr(emptyEnd - 13, 13), std::string(13, '\0'));

  std::vector<Record> parsed;
  ASSERT_TRUE(ReadBinaryRecords(bytes, parsed, error)) << error;
  EXPECT_EQ(DumpText(parsed), DumpText(records));
  // The dump form: T for a true bool, raw:n for n raw bytes, *n {...} for an n-element array, tabs
  // for children.
  EXPECT_EQ(DumpText(parsed),
            "Leaf: 7\n"
            "Empty:\n"
            "Parent: -2, T, 1.5, -5, raw:2 {\n"
            "\tChild: *2 {1,-2.5}\n"
            "\tInts: *0 {}\n"
            "}\n");
}

// The limit is 255 because the record header keeps the name length in a single byte.
TEST(FbxBinary, RefusesARecordNameLongerThan255Bytes) {
  std::vector<Record> records(1);
  records[0].name = std::string(256, 'x');
  TempFolder folder;
  std::FILE* file = std::fopen(folder.File("r.fbx").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string error;
  EXPECT_FALSE(WriteBinary(file, records, error));
  std::fclose(file);
  EXPECT_NE(error.find("longer than 255"), std::string::npos) << error;
  // The check runs before any byte is written, so the file stays empty.
  EXPECT_EQ(ReadBytes(folder.File("r.fbx")), "");
}

}  // namespace
}  // namespace Tavrin::Platform::Fbx::Testing
