#pragma once
// Small builders shared by the scene tests.

#include <gtest/gtest.h>

#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/geometry/geometry.h"
#include "model/geometry/matrix.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"
#include "model/scene/scene_node.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"

namespace Tavrin::Testing {

// A new transform in `document` holding `matrix`.
inline CTavrinTransform* MakeTransform(CTavrinDocument* document, const CTavrinMatrix& matrix) {
  CTavrinTransform* transform = CTavrinTransform::Create(document);
  transform->SetMatrix(matrix);
  return transform;
}

// Places `node` with a new transform holding `matrix`; answers the node.
template <class Node>
Node* Place(Node* node, const CTavrinMatrix& matrix) {
  node->SetTransform(MakeTransform(node->GetID().GetDocument(), matrix));
  return node;
}

// A unit-cube geometry (its eight corners as one polygon's entries suffice for the box) placed by a
// new 3D object in `document`; an identity placement leaves the object without a transform.
inline CTavrin3DObject* MakeCube(CTavrinDocument* document, const CTavrinMatrix& placement) {
  auto* vertices = CTavrinVerticiesTable::Create(document);
  auto* polygons = CTavrinPolygonsTable::Create(document);
  for (int i = 0; i < 8; ++i) vertices->AddVertex(i & 1, (i >> 1) & 1, (i >> 2) & 1);
  const int corners[] = {0, 1, 2, 3, 4, 5, 6, 7};
  polygons->AddPolygon(corners, 8, false, 0, 0);
  auto* geometry = CTavrinGeometry::Create(document);
  geometry->SetVerticesTable(vertices);
  geometry->SetPolygonsTable(polygons);
  CTavrin3DObject* object = CTavrin3DObject::Create(document);
  object->SetGeometry(geometry);
  if (!placement.IsIdentity()) Place(object, placement);
  return object;
}

inline void ExpectMatrixNear(const CTavrinMatrix& actual, const CTavrinMatrix& expected) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(actual(row, column), expected(row, column), 1e-12) << "entry " << row << ", " << column;
    }
  }
}

// A rotation by 90 degrees about X (y becomes z) and a translation: they do not commute.
inline CTavrinMatrix QuarterTurnX() { return CTavrinMatrix::RotationX(1.5707963267948966); }
inline CTavrinMatrix MirrorZ() { return CTavrinMatrix::Scaling(1, 1, -1); }

}  // namespace Tavrin::Testing
