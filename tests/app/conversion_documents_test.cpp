// The two documents of a conversion: the read-back builds the second one from the OBJ file alone,
// while the imported one stays as the OBJ export left it, with the export's placement, registered
// until the process ends.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "app/plugin_sketchup_into_maya.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/entity.h"
#include "model/materials/material.h"
#include "model/geometry/matrix.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "tests/app/modal_descriptions.h"
#include "tests/exchange/fbx/fbx_export_fixtures.h"
#include "tests/support/dialog_actions.h"
#include "tests/support/test_dialog_driver.h"

namespace Tavrin {
namespace {

// Two squares with their own materials, as an import would leave them.
CTavrinDocument* TwoSquares() {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  Testing::MakeObject(document, u"Wall", Testing::UnitSquare())->SetMaterial(Testing::MakeMaterial(document, u"Brick"));
  Testing::MeshData roof = Testing::UnitSquare();
  for (Testing::Point3& p : roof.vertices) p.z = 2;
  Testing::MakeObject(document, u"Roof", roof)->SetMaterial(Testing::MakeMaterial(document, u"Tile"));
  return document;
}

unsigned EntityCount(const CTavrinDocument& document) {
  unsigned count = 0;
  for (int type = 1; type <= EntityType::kMaterialGroup; type <<= 1) count += document.GetEntityCount(type);
  return count;
}

class ConversionDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // A failed export rewrites "error_log.txt" in the current folder.
    previousFolder_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
  }
  void TearDown() override { QDir::setCurrent(previousFolder_); }
  CTavrinString PathOf(const char* name) const {
    return CTavrinString(folder_.filePath(QString::fromUtf8(name)).toStdU16String());
  }

  QTemporaryDir folder_;
  QString previousFolder_;
  CTavrinPluginSketchupIntoMaya plugin_;
};

// The imported document keeps every entity it held plus the export's centring transform, and stays
// registered; everything it held reached the second document by way of the file.
TEST_F(ConversionDocuments, ImportedDocumentStaysWholeWithTheExportTransform) {
  CTavrinDocument* document = TwoSquares();
  const CTavrinUuid uuid = document->GetUuid();
  const unsigned objects = document->GetEntityCount(EntityType::k3DObject);
  const unsigned transforms = document->GetEntityCount(EntityType::kTransform);

  CTavrinDocument* reloaded = plugin_.ExportAndReloadObj(document, PathOf("house.obj"), nullptr);

  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(document->GetEntityCount(EntityType::k3DObject), objects);
  ASSERT_EQ(document->GetEntityCount(EntityType::kTransform), transforms + 1);
  // The squares span (0, 0, 0) to (1, 1, 2): the export moves their centre to the origin.
  const CTavrinMatrix& placement = document->GetTransform(transforms)->GetMatrix();
  const CTavrinMatrix expected = CTavrinMatrix::Translation(-0.5, -0.5, -1.0);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) EXPECT_DOUBLE_EQ(placement(row, column), expected(row, column));
  }
  EXPECT_EQ(CTavrinDocumentRegistry::GetRegistry()->FindDocument(uuid), document);
  std::vector<std::u16string> materials;
  for (unsigned i = 1; i < reloaded->GetEntityCount(EntityType::k3DObject); ++i) {
    CTavrinMaterial* material = reloaded->Get3DObject(i)->GetMaterial();
    ASSERT_NE(material, nullptr);
    materials.push_back(material->GetName()->Wide());
  }
  std::sort(materials.begin(), materials.end());
  EXPECT_EQ(materials, (std::vector<std::u16string>{u"Brick", u"Tile"}));
}

// A failed OBJ export keeps the imported scene whole: nothing was written that could replace it.
TEST_F(ConversionDocuments, FailedObjExportKeepsTheImportedDocument) {
  CTavrinDocument* document = TwoSquares();
  const unsigned before = EntityCount(*document);
  Testing::TestDialogDriver driver;
  driver.Then([](QWidget* modal) { EXPECT_TRUE(Testing::ClickButton(modal, QStringLiteral("OK"))); });

  EXPECT_EQ(plugin_.ExportAndReloadObj(document, PathOf("missing/house.obj"), nullptr), nullptr);

  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_GE(EntityCount(*document), before);
  EXPECT_EQ(document->GetEntityCount(EntityType::k3DObject), 3u);
}

}  // namespace
}  // namespace Tavrin
