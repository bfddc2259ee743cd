// The real OBJ files of ../shared/obj-corpus (from other readers' test suites) read in place. Every
// one must read without a fault; where the reference readers agree, ours must give the same triangle
// count, box, normals and texture-coordinate presence and used materials with their Kd and map_Kd,
// unless kOwnRules below names the field with the format rule that makes ours differ.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/obj/obj_reader.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "tests/support/document_checks.h"

namespace Tavrin {
namespace {

namespace fs = std::filesystem;

// Fields in which ours follows its own format rules where the reference readers agree among
// themselves, by reference file ("<source>__<name>") and field.
const std::map<std::string, std::map<std::string, const char*>> kOwnRules = {
    // A backslash in a library name is part of the name, not an escape for the space after it.
    {"tinyobjloader__mtl_filename_with_whitespace_issue46", {{"materials", "backslash"}}},
    // The third name on the "mtllib" line is the library; one reference reader takes the whole line
    // as one name, finds nothing and so counts the material used as undefined.
    {"tinyobjloader__mtllib-multiple-files-issue-112", {{"materials", "names one by one"}}},
};

struct Summary {
  std::size_t triangles = 0;
  bool hasBox = false;
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  bool hasNormals = false, hasTextureCoordinates = false;
  // Used material name -> (Kd, map_Kd as read).
  std::map<std::string, std::pair<std::vector<double>, std::string>> materials;
};

Summary Summarise(const CTavrinDocument* document) {
  Summary summary;
  for (unsigned i = 1; i < document->GetEntityCount(EntityType::k3DObject); ++i) {
    const CTavrin3DObject* object = document->Get3DObject(i);
    const CTavrinGeometry* geometry = object->GetGeometry();
    const CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
    if (polygons->GetSize() == 0) continue;
    summary.triangles += polygons->GetSize();
    summary.hasNormals |= geometry->GetNormalsTable() != nullptr;
    summary.hasTextureCoordinates |= object->GetTextureCoordinatesTable() != nullptr;
    for (unsigned p = 0; p < polygons->GetSize(); ++p) {
      for (int index : polygons->GetPolygon(p)->indices) {
        const CTavrin3DVertex v = geometry->GetVerticesTable()->GetVertex(static_cast<unsigned>(index));
        const double xyz[3] = {v.X(), v.Y(), v.Z()};
        for (int k = 0; k < 3; ++k) {
          summary.low[k] = summary.hasBox ? std::min(summary.low[k], xyz[k]) : xyz[k];
          summary.high[k] = summary.hasBox ? std::max(summary.high[k], xyz[k]) : xyz[k];
        }
        summary.hasBox = true;
      }
    }
    if (const CTavrinMaterial* material = object->GetMaterial()) {
      const auto* appearance = dynamic_cast<const CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
      const CTavrinColor& kd = appearance->GetDiffuseColor();
      summary.materials[const_cast<CTavrinMaterial*>(material)->GetName()->ToUtf8()] = {
          {kd.r, kd.g, kd.b}, appearance->GetDiffuseTexture().GetFileName().ToUtf8()};
    }
  }
  return summary;
}

// Whether the readers that loaded the file differ on `field` (or some did not load it).
bool Disagree(const nlohmann::json& reference, const std::string& field) {
  for (const auto& line : reference["disagreements"]) {
    const std::string text = line.get<std::string>();
    if (text.rfind(field, 0) == 0 || text.rfind("loads:", 0) == 0) return true;
  }
  return false;
}

// The readers' agreed value of `field` (the reference's when Assimp loaded the file, else another
// loader's), or null when they disagree on it.
const nlohmann::json* Agreed(const nlohmann::json& reference, const std::string& field) {
  if (Disagree(reference, field)) return nullptr;
  if (reference["reference"]["ok"].get<bool>()) return &reference["reference"][field];
  for (const auto& [name, reader] : reference["readers"].items()) {
    if (reader["ok"].get<bool>()) return &reader[field];
  }
  return nullptr;
}

// shared/obj-corpus beside the checkout, or beside a folder above it (a worktree's).
fs::path CorpusFolder() {
  const char* source = std::getenv("TAVRIN_SOURCE_DIR");
  fs::path folder = fs::path(source ? source : ".") / "..";
  for (int up = 0; up < 3; ++up, folder /= "..") {
    if (fs::is_directory(folder / "shared" / "obj-corpus")) return folder / "shared" / "obj-corpus";
  }
  return fs::path(source ? source : ".") / ".." / "shared" / "obj-corpus";
}

TEST(ObjCorpus, EveryFileReadsAndAgreesWithTheReferenceReaders) {
  const fs::path corpus = CorpusFolder();
  // The corpus is not part of the repository: a clone without it beside the checkout skips this test
  // and says where the files were looked for.
  if (!fs::is_directory(corpus / "reference")) {
    GTEST_SKIP() << "the OBJ corpus is not there: expected " << corpus << " (../shared/obj-corpus beside the checkout)";
  }
  std::vector<fs::path> references;
  for (const auto& entry : fs::directory_iterator(corpus / "reference")) references.push_back(entry.path());
  std::sort(references.begin(), references.end());
  ASSERT_FALSE(references.empty());

  for (const fs::path& referencePath : references) {
    const std::string key = referencePath.stem().string();
    SCOPED_TRACE(key);
    const nlohmann::json reference = nlohmann::json::parse(std::ifstream(referencePath));
    const fs::path file = corpus / reference["file"].get<std::string>();
    CTavrinDocument* document = CTavrinObjReader().Read(CTavrinString(file.string().c_str()));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(Testing::DocumentIsConsistent(document));
    const Summary ours = Summarise(document);
    const auto own = kOwnRules.find(key);
    const auto differs = [&](const char* field) { return own != kOwnRules.end() && own->second.count(field) > 0; };

    if (const nlohmann::json* triangles = Agreed(reference, "triangles"); triangles && !differs("triangles")) {
      EXPECT_EQ(ours.triangles, triangles->get<std::size_t>()) << "triangles";
    }
    // The reference box also covers "l" and "p" elements, which this format does not read.
    const bool linesOrPoints = reference["reference"].value("lines", 0) > 0 || reference["reference"].value("points", 0) > 0;
    if (const nlohmann::json* box = Agreed(reference, "bbox"); box && !differs("bbox") && !linesOrPoints) {
      EXPECT_EQ(ours.hasBox, !box->is_null()) << "box";
      if (ours.hasBox && !box->is_null()) {
        for (int k = 0; k < 3; ++k) {
          const double low = (*box)["min"][k].get<double>(), high = (*box)["max"][k].get<double>();
          EXPECT_NEAR(ours.low[k], low, 1e-5 * (1 + std::abs(low))) << "box min " << k;
          EXPECT_NEAR(ours.high[k], high, 1e-5 * (1 + std::abs(high))) << "box max " << k;
        }
      }
    }
    if (const nlohmann::json* normals = Agreed(reference, "has_normals"); normals && !differs("has_normals")) {
      EXPECT_EQ(ours.hasNormals, normals->get<bool>()) << "normals";
    }
    if (const nlohmann::json* uv = Agreed(reference, "has_texcoords"); uv && !differs("has_texcoords")) {
      EXPECT_EQ(ours.hasTextureCoordinates, uv->get<bool>()) << "texture coordinates";
    }
    if (const nlohmann::json* materials = Agreed(reference, "materials"); materials && !differs("materials")) {
      std::set<std::string> expectedNames, ourNames;
      const bool kdAgreed = !Disagree(reference, "Kd"), mapAgreed = !Disagree(reference, "map_Kd");
      for (const auto& [name, values] : materials->items()) {
        if (name == "DefaultMaterial") continue;  // Assimp's stand-in for faces without a material
        // "usemtl" of a material that no library defines selects no material here; a reader that
        // loaded the file without finding it reports no Kd for it.
        bool undefined = false;
        for (const auto& [readerName, reader] : reference["readers"].items()) {
          if (reader["ok"].get<bool>() && reader["materials"].contains(name) && reader["materials"][name]["Kd"].is_null()) {
            undefined = true;
          }
        }
        if (undefined) continue;
        expectedNames.insert(name);
        const auto found = ours.materials.find(name);
        if (found == ours.materials.end()) continue;
        if (kdAgreed && !values["Kd"].is_null()) {
          for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(found->second.first[k], values["Kd"][k].get<double>(), 1e-6) << name << " Kd " << k;
          }
        }
        if (!mapAgreed) continue;
        // Texture names are kept with '/' as their only separator.
        std::string map = values["map_Kd"].is_null() ? std::string() : values["map_Kd"].get<std::string>();
        std::replace(map.begin(), map.end(), '\\', '/');
        const std::string& ourMap = found->second.second;
        // The name as found (a path that ends in it) or as written; options in front of it are not
        // part of it.
        const bool named = ourMap == map || (ourMap.size() > map.size() && ourMap[ourMap.size() - map.size() - 1] == '/' &&
                                             ourMap.compare(ourMap.size() - map.size(), map.size(), map) == 0);
        EXPECT_TRUE(named)
            << name << " map_Kd: ours " << ourMap << ", theirs " << map;
      }
      for (const auto& [name, values] : ours.materials) ourNames.insert(name);
      EXPECT_EQ(ourNames, expectedNames) << "materials used";
    }
    document->ClearDocument();
  }
}

}  // namespace
}  // namespace Tavrin
