/*
 * Checks the general material. It covers its defaults and what ResetToDefaults changes, and the
 * reflected data members and shader-holder members. It covers the factory's name lookup,
 * interpolation between two materials, and cloning and copying. It also covers the diffuse
 * texture's file-name rules, the saved record layout, and loading a shorter record that lacks the
 * shader holder. Painted gives every value a known offset from one base number, so expected blends
 * are themselves Painted materials. Glossy stands for a material class that the general class does
 * not know.
 */
#include "model/materials/basic_general_material.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/core/structure_description.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;
using General = CTavrinBasicGeneralMaterial;

// This is the colour expected for the ambient, specular and emission colours of a new material,
// and for all four colours after a reset.
const CTavrinColor kOpaqueBlack(0, 0, 0, 1);

// Another class of basic material, as a reader of a newer program might know.
class Glossy : public CTavrinBasicMaterial {
 public:
  // A class name other than the general one makes Interpolate and CopyFrom treat this material as
  // another class.
  CTavrinString GetClassName() const override { return u"Glossy"; }
  CTavrinBasicMaterial* Clone() const override { return new Glossy(*this); }
  // Only the diffuse colour is set, to (0.1, 0.2, 0.3, 1), which the CopyFrom test expects to see
  // after copying a Glossy.
  General* ToGeneralMaterial() const override {
    General* general = General::CreateGeneralMaterial();
    general->SetDiffuseColor(0.1, 0.2, 0.3, 1.0);
    return general;
  }
};

// A general material whose every value differs from the construction values.
std::unique_ptr<General> Painted(double base, const char16_t* texture) {
  std::unique_ptr<General> material(General::CreateGeneralMaterial());
  // Each value is the base plus a fixed offset, so base 0.5 gives an ambient colour of (0.5, 0.51,
  // 0.52, 0.53) and an alpha of 0.9. Blending two Painted materials is then Painted of the blended
  // base.
  material->SetAmbientColor(base, base + 0.01, base + 0.02, base + 0.03);
  material->SetDiffuseColor(base + 0.1, base + 0.11, base + 0.12, base + 0.13);
  material->SetSpecularColor(base + 0.2, base + 0.21, base + 0.22, base + 0.23);
  material->SetEmissionColor(base + 0.3, base + 0.31, base + 0.32, base + 0.33);
  material->SetAlpha(base + 0.4);
  material->SetTextureFileName(0, texture);
  // The angle is set after the file name because setting a file name resets the angle to 0, as the
  // texture-file-name test shows.
  material->GetDiffuseTexture().SetAngle(base);
  // The pixel shader takes the texture string, so two Painted materials with different textures
  // also differ in their shader.
  material->GetShaderHolder().SetPixelShader(texture);
  material->GetShaderHolder().SetVertexShader(u"vs");
  material->GetShaderHolder().SetShaderNumber(3);
  return material;
}

// Covers every value that Painted sets, which leaves the texture folder out.
void ExpectSameValues(const General& actual, const General& expected) {
  EXPECT_EQ(actual.GetAmbientColor(), expected.GetAmbientColor());
  EXPECT_EQ(actual.GetDiffuseColor(), expected.GetDiffuseColor());
  EXPECT_EQ(actual.GetSpecularColor(), expected.GetSpecularColor());
  EXPECT_EQ(actual.GetEmissionColor(), expected.GetEmissionColor());
  EXPECT_EQ(actual.GetAlpha(), expected.GetAlpha());
  EXPECT_EQ(actual.GetDiffuseTexture().GetFileName(), expected.GetDiffuseTexture().GetFileName());
  EXPECT_EQ(actual.GetDiffuseTexture().GetAngle(), expected.GetDiffuseTexture().GetAngle());
  EXPECT_EQ(actual.GetShaderHolder().GetPixelShader(), expected.GetShaderHolder().GetPixelShader());
  EXPECT_EQ(actual.GetShaderHolder().GetVertexShader(), expected.GetShaderHolder().GetVertexShader());
  EXPECT_EQ(actual.GetShaderHolder().GetShaderNumber(), expected.GetShaderHolder().GetShaderNumber());
}

// A new material has a grey diffuse colour, but ResetToDefaults turns all four colours to opaque
// black and also clears the texture and the shader holder.
TEST(GeneralMaterial, NewIsGreyAndOpaqueAndResetMakesItBlack) {
  std::unique_ptr<General> material(General::CreateGeneralMaterial());
  EXPECT_EQ(material->GetClassName(), CTavrinString(u"CTavrinGeneralMaterial"));
  EXPECT_EQ(material->GetDiffuseColor(), CTavrinColor(0.7, 0.7, 0.7, 1));
  for (const CTavrinColor* c : {&material->GetAmbientColor(), &material->GetSpecularColor(), &material->GetEmissionColor()}) {
    EXPECT_EQ(*c, kOpaqueBlack);
  }
  EXPECT_EQ(material->GetAlpha(), 1.0);
  EXPECT_FALSE(material->HasName());

  std::unique_ptr<General> painted = Painted(0.5, u"/maps/oak.png");
  // The folder is set here so that the reset's clearing of it can be seen.
  painted->GetDiffuseTexture().SetFolder(u"/maps/");
  painted->ResetToDefaults();
  for (const CTavrinColor* c : {&painted->GetAmbientColor(), &painted->GetDiffuseColor(), &painted->GetSpecularColor(),
                                &painted->GetEmissionColor()}) {
    EXPECT_EQ(*c, kOpaqueBlack);
  }
  EXPECT_EQ(painted->GetAlpha(), 1.0);
  EXPECT_TRUE(painted->GetDiffuseTexture().GetFileName().IsEmpty());
  EXPECT_TRUE(painted->GetDiffuseTexture().GetFolder().IsEmpty());
  EXPECT_EQ(painted->GetDiffuseTexture().GetAngle(), 0.0);
  EXPECT_TRUE(painted->GetShaderHolder().GetPixelShader().IsEmpty());
  EXPECT_TRUE(painted->GetShaderHolder().GetVertexShader().IsEmpty());
  EXPECT_EQ(painted->GetShaderHolder().GetShaderNumber(), 0);
}

// One row per reflected member: its index, its expected display name and its expected MemberType
// code.
struct MemberCase {
  int index;
  const char16_t* name;
  int code;
};

TEST(GeneralMaterial, ReflectsColoursAlphaAndTheTextureFileName) {
  std::unique_ptr<General> material = Painted(0.5, u"/maps/oak.png");
  EXPECT_EQ(material->GetDataMemberCount(), 6);
  const MemberCase cases[] = {{0, u"Ambient Color", MemberType::kColor},  {1, u"Diffuse Color", MemberType::kColor},
                              {2, u"Specular Color", MemberType::kColor}, {3, u"Emission Color", MemberType::kColor},
                              {4, u"Alpha", MemberType::kDouble},         {5, u"Texture Filename", MemberType::kFileName}};
  // GetDataMember answers a pointer into the material's own storage, so the colours and the file
  // name are compared by address. Alpha has no reference getter, so it is null here and checked by
  // its value.
  const void* addresses[] = {&material->GetAmbientColor(),  &material->GetDiffuseColor(),
                             &material->GetSpecularColor(), &material->GetEmissionColor(),
                             nullptr,                       &material->GetDiffuseTexture().GetFileName()};
  for (const MemberCase& c : cases) {
    int code = 0;
    CTavrinString name;
    void* address = material->GetDataMember(c.index, &code, &name, false);
    EXPECT_EQ(name, CTavrinString(c.name)) << "member " << c.index;
    EXPECT_EQ(code, c.code) << "member " << c.index;
    if (addresses[c.index]) {
      EXPECT_EQ(address, addresses[c.index]) << "member " << c.index;
    } else {
      // Alpha was set to 0.5 + 0.4 by Painted.
      EXPECT_EQ(*static_cast<double*>(address), 0.9) << "member " << c.index;
    }
  }
  int code = 0;
  CTavrinString name;
  // Index 6 is one past the six members, and -1 and the count index also answer null.
  EXPECT_EQ(material->GetDataMember(6, &code, &name, false), nullptr);
  EXPECT_EQ(material->GetDataMember(-1, &code, &name, false), nullptr);
  EXPECT_EQ(material->GetDataMember(CTavrinDataMembersManager::kDataMemberCountIndex, &code, &name, false), nullptr);

  // The texture sees the changed flag: the name is normalised and its settings reset.
  material->SetStringDataMember(5, u"maps\\slate.png");
  EXPECT_EQ(material->GetDiffuseTexture().GetFileName(), CTavrinString(u"maps/slate.png"));
  EXPECT_EQ(material->GetDiffuseTexture().GetAngle(), 0.0);
}

TEST(ShaderHolder, ReflectsVertexThenPixelShader) {
  CTavrinShaderHolder holder;
  holder.SetVertexShader(u"vs");
  holder.SetPixelShader(u"ps");
  EXPECT_EQ(holder.GetDataMemberCount(), 2);
  int code = 0;
  CTavrinString name;
  // The vertex shader is member 0 and the pixel shader member 1, so index 2 is already past the
  // end.
  EXPECT_EQ(holder.GetDataMember(0, &code, &name, false), &holder.GetVertexShader());
  EXPECT_EQ(name, CTavrinString(u"Vertex Shader"));
  EXPECT_EQ(code, MemberType::kString);
  EXPECT_EQ(holder.GetDataMember(1, &code, &name, false), &holder.GetPixelShader());
  EXPECT_EQ(name, CTavrinString(u"Pixel Shader"));
  EXPECT_EQ(holder.GetDataMember(2, &code, &name, false), nullptr);
}

// Only the exact, case-sensitive class name yields a material; the base class's name, other cases
// and the empty string answer null.
TEST(BasicMaterial, FactoryKnowsOnlyTheGeneralClassByItsExactName) {
  std::unique_ptr<CTavrinBasicMaterial> general(CreateBasicMaterial(u"CTavrinGeneralMaterial"));
  ASSERT_NE(dynamic_cast<General*>(general.get()), nullptr);
  EXPECT_EQ(static_cast<General*>(general.get())->GetDiffuseColor(), CTavrinColor(0.7, 0.7, 0.7, 1));
  for (const char16_t* name : {u"CTavrinBasicGeneralMaterial", u"ctavringeneralmaterial", u"CTAVRINGENERALMATERIAL", u""}) {
    EXPECT_EQ(CreateBasicMaterial(name), nullptr) << CTavrinString(name).ToUtf8();
  }
}

// The parameters for one interpolation run: the blend factor t, which side's maps to keep and the
// base the result should match.
struct InterpolateCase {
  const char* name;
  double t;
  bool keepOwn;
  double expectedBase;  // the blended colours and alpha are those of Painted(expectedBase, ...)
};

class GeneralMaterialInterpolate : public ::testing::TestWithParam<InterpolateCase> {};

// The colours and alpha blend as from + t * (to - from). With bases 0.2 and 0.6 this gives 0.2 +
// 0.4 * t: 0.4 at t = 0.5, 1.0 at t = 2 and -0.2 at t = -1. The file name, angle and shaders come
// whole from the source material when keepOwn is true and from the target otherwise. The 1e-12
// tolerance allows for rounding in these sums.
TEST_P(GeneralMaterialInterpolate, BlendsColoursAndAlphaAndTakesOneSidesMaps) {
  const InterpolateCase& c = GetParam();
  std::unique_ptr<General> from = Painted(0.2, u"/maps/from.png");
  std::unique_ptr<General> to = Painted(0.6, u"/maps/to.png");
  std::unique_ptr<CTavrinBasicMaterial> blended(from->Interpolate(to.get(), c.t, c.keepOwn));
  auto* general = dynamic_cast<General*>(blended.get());
  ASSERT_NE(general, nullptr);
  // The result is a new object even at t = 0, where its values equal the source's.
  ASSERT_NE(blended.get(), from.get());
  std::unique_ptr<General> expected = Painted(c.expectedBase, c.keepOwn ? u"/maps/from.png" : u"/maps/to.png");
  const General& maps = c.keepOwn ? *from : *to;
  const CTavrinColor* got[] = {&general->GetAmbientColor(), &general->GetDiffuseColor(), &general->GetSpecularColor(),
                               &general->GetEmissionColor()};
  const CTavrinColor* want[] = {&expected->GetAmbientColor(), &expected->GetDiffuseColor(),
                                &expected->GetSpecularColor(), &expected->GetEmissionColor()};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i]->r, want[i]->r, 1e-12) << "colour " << i;
    EXPECT_NEAR(got[i]->g, want[i]->g, 1e-12) << "colour " << i;
    EXPECT_NEAR(got[i]->b, want[i]->b, 1e-12) << "colour " << i;
    EXPECT_NEAR(got[i]->a, want[i]->a, 1e-12) << "colour " << i;
  }
  EXPECT_NEAR(general->GetAlpha(), expected->GetAlpha(), 1e-12);
  EXPECT_EQ(general->GetDiffuseTexture().GetFileName(), maps.GetDiffuseTexture().GetFileName());
  EXPECT_EQ(general->GetDiffuseTexture().GetAngle(), maps.GetDiffuseTexture().GetAngle());
  EXPECT_EQ(general->GetShaderHolder().GetPixelShader(), maps.GetShaderHolder().GetPixelShader());
  EXPECT_EQ(general->GetShaderHolder().GetShaderNumber(), maps.GetShaderHolder().GetShaderNumber());
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneralMaterialInterpolate,
                         ::testing::Values(InterpolateCase{"AtZeroItIsThisMaterial", 0.0, true, 0.2},
                                           InterpolateCase{"AtOneItIsTheOther", 1.0, true, 0.6},
                                           InterpolateCase{"HalfwayWithTheOthersMaps", 0.5, false, 0.4},
                                           InterpolateCase{"AtTwoItGoesBeyondTheOther", 2.0, false, 1.0},
                                           InterpolateCase{"BelowZeroItGoesTheOtherWay", -1.0, true, -0.2}),
                         Testing::CaseName{});

TEST(GeneralMaterial, InterpolateWithAnotherClassAnswersNull) {
  std::unique_ptr<General> general(General::CreateGeneralMaterial());
  Glossy glossy;
  // Interpolate answers null for another class and for null alike.
  EXPECT_EQ(general->Interpolate(&glossy, 0.5, true), nullptr);
  EXPECT_EQ(general->Interpolate(nullptr, 0.5, true), nullptr);
  EXPECT_EQ(glossy.Interpolate(general.get(), 0.5, true), &glossy);  // the base answers itself
}

// Clone, ToGeneralMaterial and CopyFrom must each take every value, and later changes to the
// source must not reach any of them.
TEST(GeneralMaterial, CloneAndCopyFromTakeEveryValueIndependently) {
  std::unique_ptr<General> source = Painted(0.3, u"/maps/oak.png");
  std::unique_ptr<CTavrinBasicMaterial> clone(source->Clone());
  std::unique_ptr<General> general(source->ToGeneralMaterial());
  General copied;
  copied.CopyFrom(source.get());
  for (const General* copy : {dynamic_cast<General*>(clone.get()), general.get(), &copied}) {
    ASSERT_NE(copy, nullptr);
    ExpectSameValues(*copy, *source);
  }
  source->SetDiffuseColor(1, 1, 1, 1);
  source->SetTextureFileName(0, u"/maps/other.png");
  // These are still the diffuse values that Painted(0.3) gave, even after the source was changed.
  EXPECT_EQ(copied.GetDiffuseColor(), CTavrinColor(0.4, 0.41, 0.42, 0.43));
  EXPECT_EQ(copied.GetDiffuseTexture().GetFileName(), CTavrinString(u"/maps/oak.png"));

  // Copying from itself and from null both leave every value as it was.
  copied.CopyFrom(&copied);  // changes nothing
  copied.CopyFrom(nullptr);
  EXPECT_EQ(copied.GetDiffuseColor(), CTavrinColor(0.4, 0.41, 0.42, 0.43));

  // Another class gives its general form.
  Glossy glossy;
  // Copying from another class takes that class's general form, which also replaces the texture
  // name with an empty one.
  copied.CopyFrom(&glossy);
  EXPECT_EQ(copied.GetDiffuseColor(), CTavrinColor(0.1, 0.2, 0.3, 1.0));
  EXPECT_TRUE(copied.GetDiffuseTexture().GetFileName().IsEmpty());
}

TEST(GeneralMaterial, TextureFileNameOnlyAtIndexZeroAndCollectedWhenSet) {
  std::unique_ptr<General> material(General::CreateGeneralMaterial());
  std::vector<CTavrinTexture*> textures;
  // With false, a texture without a file name is not collected; with true, the diffuse texture is
  // collected even when unnamed.
  material->CollectTextures(textures, false);
  EXPECT_TRUE(textures.empty());
  material->CollectTextures(textures, true);
  EXPECT_EQ(textures, (std::vector<CTavrinTexture*>{&material->GetDiffuseTexture()}));

  material->GetDiffuseTexture().SetAngle(45.0);
  // Only index 0 names a texture, so index 1 is ignored and the name stays empty.
  material->SetTextureFileName(1, u"/maps/ignored.png");
  EXPECT_TRUE(material->GetDiffuseTexture().GetFileName().IsEmpty());
  material->SetTextureFileName(0, u"maps\\oak.png");
  // The backslash is normalised to a slash and the angle of 45 set above is reset to 0.
  EXPECT_EQ(material->GetDiffuseTexture().GetFileName(), CTavrinString(u"maps/oak.png"));
  EXPECT_EQ(material->GetDiffuseTexture().GetAngle(), 0.0);
  textures.clear();
  material->CollectTextures(textures, false);
  EXPECT_EQ(textures.size(), 1u);
}

// The four components of a colour in r, g, b, a order, as they appear in the saved record.
std::vector<ArchiveValue> ColorValues(const CTavrinColor& c) {
  return {ArchiveValue::Double(c.r), ArchiveValue::Double(c.g), ArchiveValue::Double(c.b), ArchiveValue::Double(c.a)};
}

TEST(GeneralMaterial, RecordIsColoursAlphaOneTextureAndShaders) {
  std::unique_ptr<General> source = Painted(0.3, u"/maps/oak.png");
  RecordingArchive saved;
  ASSERT_TRUE(source->Save(saved));
  std::vector<ArchiveValue> expected;
  for (const CTavrinColor* c : {&source->GetAmbientColor(), &source->GetDiffuseColor(), &source->GetSpecularColor(),
                                &source->GetEmissionColor()}) {
    const std::vector<ArchiveValue> values = ColorValues(*c);
    expected.insert(expected.end(), values.begin(), values.end());
  }
  // After the four colours come alpha, then the texture's values (among them its file name and the
  // angle 0.3), and last the shader holder's pixel shader, vertex shader and shader number.
  const std::vector<ArchiveValue> rest = {
      ArchiveValue::Double(source->GetAlpha()), ArchiveValue::Int(1),   ArchiveValue::Int(1),
      ArchiveValue::String(u"/maps/oak.png"),   ArchiveValue::Double(0.3), ArchiveValue::Double(1.0),
      ArchiveValue::Double(1.0),                ArchiveValue::String(u"/maps/oak.png"), ArchiveValue::String(u"vs"),
      ArchiveValue::Int(3)};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(saved.Values(), expected);

  Testing::CurrentReadRevision revision;
  General loaded;
  ASSERT_TRUE(loaded.Load(saved));
  EXPECT_TRUE(saved.AllRead());
  ExpectSameValues(loaded, *source);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return source->Save(a); }));
  // A temporary material is built for each run, so every Load starts from default values.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return General().Load(a); }, saved));
}

TEST(GeneralMaterial, RecordsBeforeShadersKeepTheShaderHolder) {
  std::unique_ptr<General> source = Painted(0.3, u"/maps/oak.png");
  RecordingArchive saved;
  ASSERT_TRUE(source->Save(saved));
  std::vector<ArchiveValue> values = saved.Values();
  // Dropping the last three values removes the shader holder's pixel shader, vertex shader and
  // number, which leaves an older record.
  values.resize(values.size() - 3);  // without the shader holder's record
  RecordingArchive old(values);
  General loaded;
  // The shader number is preset to 7 so that a Load which skips the shader holder can be seen to
  // have left it alone.
  loaded.GetShaderHolder().SetShaderNumber(7);
  ASSERT_TRUE(loaded.Load(old));  // read revision 0
  // The shorter record is fully consumed, so Load made no attempt to read shader values at this
  // revision.
  EXPECT_TRUE(old.AllRead());
  EXPECT_EQ(loaded.GetShaderHolder().GetShaderNumber(), 7);
  EXPECT_EQ(loaded.GetDiffuseTexture().GetFileName(), CTavrinString(u"/maps/oak.png"));
}

}  // namespace
}  // namespace Tavrin
