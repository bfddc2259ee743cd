#include "exchange/sketchup/sketchup_materials.h"

#include <gtest/gtest.h>

#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/core/document.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"

namespace Tavrin {
namespace {

// A material made with no texture index (-1, or 0 from a component that never loaded one) gets no
// texture name, and the texture writer is not asked for one: here there is none to ask.
TEST(SkpTextureFiles, AMaterialWithoutATextureIndexGetsNoName) {
  CTavrinSketchUpReaderData data;
  data.scene = CTavrinDocument::CreateDocument(true);
  data.temporaryFolder = CTavrinString("/tmp/textures/");
  CTavrinMaterial* never = CTavrinMaterial::Create(data.scene);
  CTavrinMaterial* zero = CTavrinMaterial::Create(data.scene);
  data.textureIndexByMaterial[never] = kNoSkpTexture;
  data.textureIndexByMaterial[zero] = 0;
  ASSERT_NO_THROW(AssignSkpTextureFiles(data));
  for (CTavrinMaterial* material : {never, zero}) {
    const auto* general = dynamic_cast<CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->GetDiffuseTexture().GetFileName().IsEmpty());
  }
}

}  // namespace
}  // namespace Tavrin
