#pragma once
// Helpers for the OBJ reader tests: a temporary folder to write OBJ and MTL files into, and plain
// descriptions of what a read produced.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/obj/obj_number_format.h"
#include "exchange/obj/obj_reader.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Testing {

// A fresh folder per test, removed afterwards.
class ObjFolder : public ::testing::Test {
 protected:
  // Writes `text` as the file `name` of the folder (subfolders made as needed); answers its path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Writes the OBJ file (and the given libraries beside it) and reads it.
  CTavrinDocument* ReadObj(const std::string& obj, const std::vector<std::pair<std::string, std::string>>& files = {}) {
    for (const auto& [name, text] : files) Write(name, text);
    return CTavrinObjReader().Read(CTavrinString(Write("model.obj", obj).c_str()));
  }

  TemporaryFolder temporary_{"obj-reader"};
  const std::filesystem::path folder_ = temporary_.Path();
};

inline std::string Number(double value) {
  std::string text;
  ObjFormat::AppendNumber(text, value);
  return text;
}

inline std::string Position(const CTavrin3DVectorsTable* table, int index) {
  if (!table) return "-";
  const CTavrin3DVertex v = table->GetVertex(static_cast<unsigned>(index));
  return Number(v.X()) + " " + Number(v.Y()) + " " + Number(v.Z());
}

inline std::vector<CTavrin3DObject*> Objects(const CTavrinDocument* document) {
  std::vector<CTavrin3DObject*> objects;
  for (unsigned i = 1; i < document->GetEntityCount(EntityType::k3DObject); ++i) objects.push_back(document->Get3DObject(i));
  return objects;
}

// One line per 3D object, in document order: "<group>|<material>|<uv>|<normals>: " then each triangle
// as its corners' positions, "x y z, x y z, x y z", triangles separated by "; ". With `attributes`
// each corner also shows "/ nx ny nz / u v" (its normal and texture coordinate).
inline std::vector<std::string> DescribeObjects(const CTavrinDocument* document, bool attributes = false) {
  std::vector<std::string> lines;
  for (CTavrin3DObject* object : Objects(document)) {
    CTavrinSceneNode* parent = object->GetParent(false);
    CTavrinMaterial* material = object->GetMaterial();
    CTavrinGeometry* geometry = object->GetGeometry();
    CTavrinTextureCoordinatesTable* coordinates = object->GetTextureCoordinatesTable();
    std::string line = (parent ? parent->GetName()->ToUtf8() : std::string("-")) + "|" +
                       (material ? material->GetName()->ToUtf8() : std::string("-")) + "|" +
                       (coordinates ? "uv" : "-") + "|" + (geometry && geometry->GetNormalsTable() ? "n" : "-") + ":";
    const CTavrinPolygonsTable* polygons = geometry ? geometry->GetPolygonsTable() : nullptr;
    for (unsigned i = 0; polygons && i < polygons->GetSize(); ++i) {
      const CTavrinPolygon* polygon = polygons->GetPolygon(i);
      line += i == 0 ? " " : "; ";
      for (int k = 0; k < 3; ++k) {
        const int index = polygon->indices[k];
        line += (k == 0 ? "" : ", ") + Position(geometry->GetVerticesTable(), index);
        if (attributes) {
          line += " / " + Position(geometry->GetNormalsTable(), index);
          if (coordinates) {
            const CTavrinTextureCoordinate uv = coordinates->GetTextureCoordinate(static_cast<unsigned>(index));
            line += " / " + Number(uv.u) + " " + Number(uv.v);
          }
        }
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The polygons of the document's first 3D object as index triples "a b c".
inline std::vector<std::string> FirstObjectIndices(const CTavrinDocument* document) {
  std::vector<std::string> triangles;
  const std::vector<CTavrin3DObject*> objects = Objects(document);
  if (objects.empty()) return triangles;
  const CTavrinPolygonsTable* polygons = objects[0]->GetGeometry()->GetPolygonsTable();
  for (unsigned i = 0; i < polygons->GetSize(); ++i) {
    const CTavrinPolygon* p = polygons->GetPolygon(i);
    triangles.push_back(std::to_string(p->indices[0]) + " " + std::to_string(p->indices[1]) + " " +
                        std::to_string(p->indices[2]));
  }
  return triangles;
}

}  // namespace Tavrin::Testing
