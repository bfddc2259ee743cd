/*
 * Checks CTavrinLight and the basic light kinds that CreateBasicLight makes from a class name. It
 * covers: which names give a kind and which give none; the members each kind reports; values after
 * construction and after ResetToDefaults; Clone and Duplicate; and Interpolate, both across pairs
 * of kinds and across parameter values. It also checks the IES light, whose file sets its power
 * and hemisphere flag, and Save and Load, including archives of older revisions. Vary gives a
 * light values scaled by one number, so the values of two lights, and of any blend of them, can be
 * worked out beforehand.
 */
#include "model/cameras_lights/light.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/cameras_lights/basic_light_kinds.h"
#include "model/cameras_lights/ies_light.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/document_test.h"
#include "tests/support/recording_archive.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

const char16_t* const kPoint = u"CTavrinBasicPointLight";
const char16_t* const kSpot = u"CTavrinBasicSpotLight";
const char16_t* const kDirectional = u"CTavrinBasicDirectionalLight";
const char16_t* const kArea = u"CTavrinBasicAreaLight";
const char16_t* const kSun = u"CTavrinBasicSunLight";
const char16_t* const kIES = u"CTavrinBasicIESLight";
// All six kinds, in the order the loops below use them.
const char16_t* const kAllKinds[] = {kPoint, kSpot, kDirectional, kArea, kSun, kIES};

// The fixture folder beside this file, found through the source folder that CTest passes on.
CTavrinString FixturePath(const std::string& name) {
  const char* source = std::getenv("TAVRIN_SOURCE_DIR");
  // Without the variable the failure is recorded and the bare name is returned. Tests go on, but
  // that file can't be read.
  if (!source) {
    ADD_FAILURE() << "TAVRIN_SOURCE_DIR is not set: run the tests through ctest or set it to the source folder";
    return CTavrinString(name.c_str());
  }
  return CTavrinString((std::string(source) + "/tests/model/cameras_lights/fixtures/" + name).c_str());
}

struct Member {
  int typeCode;
  std::u16string name;
  // The defaulted equality lets vectors of members be compared; PrintTo shows the type code and
  // name in failure messages.
  friend bool operator==(const Member&, const Member&) = default;
  friend void PrintTo(const Member& m, std::ostream* os) { *os << m.typeCode << " " << CTavrinString(m.name).ToUtf8(); }
};

// Every member an object reports, by index, up to its count; then checks that the next index
// answers null.
std::vector<Member> MembersOf(CTavrinDataMembersManager& object) {
  std::vector<Member> members;
  // Every index below the count must answer a member, and the count itself must answer null.
  const int count = object.GetDataMemberCount();
  for (int i = 0; i < count; ++i) {
    int typeCode = 0;
    CTavrinString name;
    EXPECT_NE(object.GetDataMember(i, &typeCode, &name, false), nullptr) << "member " << i;
    members.push_back({typeCode, name.Wide()});
  }
  int typeCode = 0;
  CTavrinString name;
  EXPECT_EQ(object.GetDataMember(count, &typeCode, &name, false), nullptr) << "past the count";
  return members;
}

// Colour and power are the first two members of most kinds.
const Member kColor{MemberType::kColor, u"Color"};
const Member kPower{MemberType::kDouble, u"Power"};

struct KindCase {
  const char* name;
  std::u16string className;
  std::u16string answered;  // empty: no basic light
  std::vector<Member> members;
};

// The sun shows no members, and the IES light shows a power multiplier and a file name in place of
// power. A name differing only in case, a material class and an empty name give no basic light.
const KindCase kKindCases[] = {
    {"Point", kPoint, kPoint, {kColor, kPower}},
    {"Spot", kSpot, kSpot, {kColor, kPower, {MemberType::kDouble, u"Blend"}, {MemberType::kDouble, u"ConeAngle"}}},
    {"Directional", kDirectional, kDirectional, {kColor, kPower}},
    {"Area", kArea, kArea, {kColor, kPower}},
    {"SunShowsNoMembers", kSun, kSun, {}},
    {"IES", kIES, kIES, {kColor, {MemberType::kDouble, u"Power Multiplier"}, {MemberType::kFileName, u"IES Filename"}}},
    {"WrongCase", u"CTavrinBasicPointlight", u"", {}},
    {"MaterialClass", u"CTavrinGeneralMaterial", u"", {}},
    {"Empty", u"", u"", {}},
};

class LightKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(LightKinds, ClassNameChoosesTheKindAndItsMembers) {
  const KindCase& c = GetParam();
  // CreateBasicLight answers null for a name that is no light kind.
  const std::unique_ptr<CTavrinBasicLight> basic(CreateBasicLight(CTavrinString(c.className)));
  ASSERT_EQ(basic != nullptr, !c.answered.empty());
  if (basic) {
    EXPECT_EQ(basic->GetClassName(), CTavrinString(c.answered));
  }

  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // CTavrinLight::Create still gives a light for an unknown name, but with an empty class name, no
  // basic light and no members.
  CTavrinLight* light = CTavrinLight::Create(document, CTavrinString(c.className));
  EXPECT_EQ(light->GetLightClassName(), CTavrinString(c.answered));
  EXPECT_EQ(light->GetBasicLight() != nullptr, !c.answered.empty());
  EXPECT_EQ(*light->GetName(), CTavrinString(u"Light~1"));
  // The light reports exactly the members of its basic light.
  EXPECT_EQ(MembersOf(*light), c.members);
  if (basic) {
    EXPECT_EQ(MembersOf(*basic), c.members);
  }
}

INSTANTIATE_TEST_SUITE_P(, LightKinds, ::testing::ValuesIn(kKindCases),
                         Testing::CaseName{});

TEST(BasicLight, ConstructionValues) {
  for (const char16_t* kind : kAllKinds) {
    SCOPED_TRACE(CTavrinString(kind).ToUtf8());
    const std::unique_ptr<CTavrinBasicLight> light(CreateBasicLight(kind));
    EXPECT_EQ(light->GetColor(), CTavrinColor(1, 1, 1, 1));
    EXPECT_EQ(light->GetPower(), 1.0);
    // The box starts valid but collapsed to the origin.
    EXPECT_TRUE(light->GetBoundingBox().IsValid());
    EXPECT_EQ(light->GetBoundingBox().GetMinimum().Point(), Platform::Vector3d(0, 0, 0));
    EXPECT_EQ(light->GetBoundingBox().GetMaximum().Point(), Platform::Vector3d(0, 0, 0));
    EXPECT_EQ(light->GetFurtherValue(0), 0.0);
    EXPECT_EQ(light->GetFurtherValue(1), 0.0);
    EXPECT_EQ(light->GetFurtherValue(2), 39.47841760435743);
  }
  CTavrinBasicSpotLight spot;
  EXPECT_EQ(spot.GetBlend(), 0.5);
  EXPECT_EQ(spot.GetConeAngle(), 30.0);
  CTavrinBasicIESLight ies;
  // An IES light starts with no file, a multiplier of 1 and no hemisphere.
  EXPECT_TRUE(ies.GetIESFileName().IsEmpty());
  EXPECT_EQ(ies.GetPowerMultiplier(), 1.0);
  EXPECT_FALSE(ies.IsHemisphere());
}

TEST(BasicLight, ResetToDefaultsRestoresTheKindsOwnValues) {
  CTavrinBasicSpotLight spot;
  spot.SetColor(CTavrinColor(0.1, 0.2, 0.3, 0.4));
  spot.SetPower(7.0);
  spot.SetBlend(0.9);
  spot.SetConeAngle(45.0);
  spot.ResetToDefaults();
  EXPECT_EQ(spot.GetColor(), CTavrinColor(1, 1, 1, 1));
  EXPECT_EQ(spot.GetPower(), 1.0);
  EXPECT_EQ(spot.GetBlend(), 0.5);
  EXPECT_EQ(spot.GetConeAngle(), 30.0);

  CTavrinBasicIESLight ies;
  ies.SetColor(CTavrinColor(0.1, 0.2, 0.3, 0.4));
  ies.SetIESFile(FixturePath("downlight.ies"));
  ies.SetPowerMultiplier(2.0);
  ies.ResetToDefaults();
  EXPECT_TRUE(ies.GetIESFileName().IsEmpty());
  EXPECT_EQ(ies.GetPowerMultiplier(), 1.0);
  EXPECT_FALSE(ies.IsHemisphere());
  EXPECT_EQ(ies.GetColor(), CTavrinColor(0.1, 0.2, 0.3, 0.4)) << "colour and power stay";
  // Power is the 1800 the fixture file gave; ResetToDefaults does not bring it back to 1.
  EXPECT_EQ(ies.GetPower(), 1800.0);
}

// A box from (-1, -2, -3) to (1, 2, 3) shifted by `offset` along X.
CTavrinBoundingBox BoxAt(double offset) {
  // For example, offset 2 gives (1, -2, -3) to (3, 2, 3).
  CTavrinBoundingBox box(CTavrin3DVertex(offset - 1, -2, -3), CTavrin3DVertex(offset + 1, 2, 3));
  box.SetValid(true);
  return box;
}

// Gives `light` values other than its construction values, `scale` telling two lights apart.
void Vary(CTavrinBasicLight& light, double scale) {
  light.SetColor(CTavrinColor(0.1 * scale, 0.2 * scale, 0.3 * scale, 0.25 * scale));
  light.SetPower(10.0 * scale);
  light.SetBoundingBox(BoxAt(scale));
  // The further values become scale, scale + 1 and scale + 2, so they differ from the defaults the
  // tests expect after Clone.
  for (int i = 0; i < 3; ++i) light.SetFurtherValue(i, scale + i);
  if (auto* spot = dynamic_cast<CTavrinBasicSpotLight*>(&light)) {
    spot->SetBlend(0.25 * scale);
    spot->SetConeAngle(20.0 * scale);
  }
  if (auto* ies = dynamic_cast<CTavrinBasicIESLight*>(&light)) {
    // At scale 1 the light reads the fixture, a hemisphere file. Any other scale gives an
    // unreadable name that leaves no hemisphere.
    ies->SetIESFile(scale == 1.0 ? FixturePath("downlight.ies") : CTavrinString(u"/nonexistent/other.ies"));
    // Power is set after the file, because setting the file also sets the power, to 3000 when the
    // file can't be read.
    ies->SetPower(10.0 * scale);
    ies->SetPowerMultiplier(3.0 * scale);
  }
}

TEST(BasicLight, CloneCopiesTheKindAndItsValuesButNotTheFurtherValues) {
  for (const char16_t* kind : kAllKinds) {
    SCOPED_TRACE(CTavrinString(kind).ToUtf8());
    const std::unique_ptr<CTavrinBasicLight> light(CreateBasicLight(kind));
    Vary(*light, 1.0);
    const std::unique_ptr<CTavrinBasicLight> copy(light->Clone());
    const std::unique_ptr<CTavrinDataMembersManager> duplicate(light->Duplicate());
    ASSERT_NE(dynamic_cast<CTavrinBasicLight*>(duplicate.get()), nullptr);
    EXPECT_EQ(static_cast<CTavrinBasicLight*>(duplicate.get())->GetClassName(), CTavrinString(kind));
    EXPECT_EQ(copy->GetClassName(), CTavrinString(kind));
    EXPECT_EQ(copy->GetColor(), light->GetColor());
    EXPECT_EQ(copy->GetPower(), light->GetPower());
    EXPECT_EQ(copy->GetBoundingBox().GetMinimum().Point(), light->GetBoundingBox().GetMinimum().Point());
    EXPECT_EQ(copy->GetBoundingBox().GetMaximum().Point(), light->GetBoundingBox().GetMaximum().Point());
    // Clone brings the further values back to kDefaultFurtherValues instead of copying 1, 2 and 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->GetFurtherValue(i), CTavrinBasicLight::kDefaultFurtherValues[i]);
    if (auto* spot = dynamic_cast<CTavrinBasicSpotLight*>(copy.get())) {
      EXPECT_EQ(spot->GetBlend(), 0.25);
      EXPECT_EQ(spot->GetConeAngle(), 20.0);
    }
    if (auto* ies = dynamic_cast<CTavrinBasicIESLight*>(copy.get())) {
      // The IES copy keeps the file name, multiplier and hemisphere flag without needing to read
      // the file again.
      EXPECT_EQ(ies->GetIESFileName(), FixturePath("downlight.ies"));
      EXPECT_EQ(ies->GetPowerMultiplier(), 3.0);
      EXPECT_TRUE(ies->IsHemisphere());
    }
  }
}

struct PairCase {
  const char* name;
  const char16_t* first;
  const char16_t* second;
  const char16_t* answered;  // null: no result
};

// Two lights of one kind blend into that kind. A sun with a sun or with a directional light gives
// a directional light. Any other mix gives no result.
const PairCase kPairCases[] = {
    {"PointWithPoint", kPoint, kPoint, kPoint},
    {"PointWithSpot", kPoint, kSpot, nullptr},
    {"SpotWithPoint", kSpot, kPoint, nullptr},
    {"DirectionalWithSun", kDirectional, kSun, kDirectional},
    {"SunWithDirectionalGivesDirectional", kSun, kDirectional, kDirectional},
    {"SunWithSunGivesDirectional", kSun, kSun, kDirectional},
    {"AreaWithDirectional", kArea, kDirectional, nullptr},
    {"IESWithPoint", kIES, kPoint, nullptr},
    {"IESWithIES", kIES, kIES, kIES},
};

class LightInterpolation : public ::testing::TestWithParam<PairCase> {};

TEST_P(LightInterpolation, OnlyLightsOfTheAnsweringKindBlend) {
  const PairCase& c = GetParam();
  const std::unique_ptr<CTavrinBasicLight> first(CreateBasicLight(c.first));
  const std::unique_ptr<CTavrinBasicLight> second(CreateBasicLight(c.second));
  // Only the kind of the result is checked, so the middle parameter 0.5 is enough.
  const std::unique_ptr<CTavrinBasicLight> result(first->Interpolate(second.get(), 0.5));
  ASSERT_EQ(result != nullptr, c.answered != nullptr);
  if (result) {
    EXPECT_EQ(result->GetClassName(), CTavrinString(c.answered));
  }
}

INSTANTIATE_TEST_SUITE_P(, LightInterpolation, ::testing::ValuesIn(kPairCases),
                         Testing::CaseName{});

// A number blends as first + t × (second − first), and second is twice first, so the factor is 1 +
// t. At t = 0.75, power is 10 × 1.75 = 17.5. The file comes from this light up to t = 0.5 and from
// the other one above it.
struct BlendCase {
  const char* name;
  double t;
  double scale;  // of the result's numbers: 1 + t (this light's at 1, the other's at 2)
  bool ownFile;
};

const BlendCase kBlendCases[] = {
    {"AtZeroThisLight", 0.0, 1.0, true},
    {"AtHalfTheFileIsStillThisOnes", 0.5, 1.5, true},
    {"AtThreeQuartersTheFileIsTheOthers", 0.75, 1.75, false},
    {"AtOneTheOtherLight", 1.0, 2.0, false},
    {"AtTwoBeyondTheOther", 2.0, 3.0, false},
};

class LightBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(LightBlend, NumbersFollowTheParameterUnclampedAndTheBoxIsTheOthers) {
  const BlendCase& c = GetParam();
  // The sun is left out: even with itself it answers a directional light.
  for (const char16_t* kind : {kPoint, kSpot, kDirectional, kArea, kIES}) {
    SCOPED_TRACE(CTavrinString(kind).ToUtf8());
    const std::unique_ptr<CTavrinBasicLight> first(CreateBasicLight(kind));
    const std::unique_ptr<CTavrinBasicLight> second(CreateBasicLight(kind));
    Vary(*first, 1.0);
    Vary(*second, 2.0);
    const std::unique_ptr<CTavrinBasicLight> result(first->Interpolate(second.get(), c.t));
    ASSERT_NE(result, nullptr);
    const CTavrinColor& color = result->GetColor();
    EXPECT_DOUBLE_EQ(color.r, 0.1 * c.scale);
    EXPECT_DOUBLE_EQ(color.g, 0.2 * c.scale);
    EXPECT_DOUBLE_EQ(color.b, 0.3 * c.scale);
    EXPECT_DOUBLE_EQ(color.a, 0.25 * c.scale);
    EXPECT_DOUBLE_EQ(result->GetPower(), 10.0 * c.scale);
    // (1, -2, -3) is the minimum of BoxAt(2), the other light's box, whatever t is.
    EXPECT_EQ(result->GetBoundingBox().GetMinimum().Point(), Platform::Vector3d(1, -2, -3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(result->GetFurtherValue(i), CTavrinBasicLight::kDefaultFurtherValues[i]);
    if (auto* spot = dynamic_cast<CTavrinBasicSpotLight*>(result.get())) {
      EXPECT_DOUBLE_EQ(spot->GetBlend(), 0.25 * c.scale);
      EXPECT_DOUBLE_EQ(spot->GetConeAngle(), 20.0 * c.scale);
    }
    if (auto* ies = dynamic_cast<CTavrinBasicIESLight*>(result.get())) {
      EXPECT_DOUBLE_EQ(ies->GetPowerMultiplier(), 3.0 * c.scale);
      // The expected file name comes from whichever light ownFile picks.
      const auto& source = static_cast<const CTavrinBasicIESLight&>(c.ownFile ? *first : *second);
      EXPECT_EQ(ies->GetIESFileName(), source.GetIESFileName());
      // Only the fixture read at scale 1 is a hemisphere, so the flag follows the file taken.
      EXPECT_EQ(ies->IsHemisphere(), c.ownFile);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, LightBlend, ::testing::ValuesIn(kBlendCases),
                         Testing::CaseName{});

class IESLight : public Testing::DocumentTest {};

TEST_F(IESLight, TheFileGivesPowerAndHemisphereWhenItsNameIsReportedChanged) {
  CTavrinLight* light = CTavrinLight::Create(document, kIES);
  auto* ies = dynamic_cast<CTavrinBasicIESLight*>(light->GetBasicLight());
  ASSERT_NE(ies, nullptr);
  // Through the light's members, as a settings dialog writes them.
  light->SetStringDataMember(2, FixturePath("downlight.ies"));
  // 1800 is the power the fixture file gives.
  EXPECT_EQ(ies->GetPower(), 1800.0);
  EXPECT_TRUE(ies->IsHemisphere());
  EXPECT_EQ(ies->GetIESFileName(), FixturePath("downlight.ies"));

  // A name that cannot be read gives the power 3000 and no hemisphere; it is kept as given.
  ies->SetIESFile(u"/nonexistent/lamp.ies");
  EXPECT_EQ(ies->GetPower(), 3000.0);
  EXPECT_FALSE(ies->IsHemisphere());
  EXPECT_EQ(ies->GetIESFileName(), CTavrinString(u"/nonexistent/lamp.ies"));
}

TEST(Light, WithoutABasicLightNothingDereferencesOne) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // No kind answers this name, so the light has no basic light.
  CTavrinLight* light = CTavrinLight::Create(document, u"CTavrinBasicNeonLight");
  light->SetName(u"Neon");
  EXPECT_TRUE(light->GetLightClassName().IsEmpty());
  EXPECT_EQ(light->GetDataMemberCount(), 0);
  EXPECT_EQ(light->Duplicate(), nullptr);

  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  // A light with no basic light still clones, keeping its name.
  CTavrinLight* copy = light->Clone(target);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetBasicLight(), nullptr);
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Neon"));

  RecordingArchive archive;
  // Save refuses the light and records no values at all.
  EXPECT_FALSE(light->Save(archive));
  EXPECT_TRUE(archive.Values().empty()) << "nothing half-written";

  // Assigning a basic light gives it one.
  CTavrinBasicSpotLight spot;
  light->AssignFrom(&spot);
  EXPECT_EQ(light->GetLightClassName(), CTavrinString(kSpot));
}

TEST(Light, AssignFromTakesACopyOfABasicLightEvenItsOwn) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinLight* light = CTavrinLight::Create(document, kSpot);
  auto* own = static_cast<CTavrinBasicSpotLight*>(light->GetBasicLight());
  own->SetConeAngle(12.0);
  light->AssignFrom(own);  // read before the old one is deleted (the sanitizer would report it)
  ASSERT_NE(light->GetBasicLight(), nullptr);
  EXPECT_EQ(static_cast<CTavrinBasicSpotLight*>(light->GetBasicLight())->GetConeAngle(), 12.0);

  CTavrinBasicSunLight sun;
  light->AssignFrom(&sun);
  EXPECT_EQ(light->GetLightClassName(), CTavrinString(kSun));
  // The light holds its own copy of the sun, not the object passed in.
  EXPECT_NE(light->GetBasicLight(), &sun);

  CTavrinBasicLight* before = light->GetBasicLight();
  // A light that is not a basic light, and null, both leave the current basic light in place.
  light->AssignFrom(CTavrinLight::Create(document, kPoint));  // not a basic light
  light->AssignFrom(nullptr);
  EXPECT_EQ(light->GetBasicLight(), before);
}

TEST(Light, KeyIsStoredOnlyInTheDefaultDocument) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinLight* source = CTavrinLight::Create(document, kPoint);
  source->SetName(u"Lamp");
  // Cloning into null puts the copy in the registry's default document, where it keeps the
  // source's unique key as its key.
  CTavrinLight* library = source->Clone(nullptr);
  EXPECT_EQ(library->GetID().GetDocument(), CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument());
  EXPECT_EQ(library->GetKey(), source->GetUniqueKey());
  EXPECT_EQ(*library->GetName(), CTavrinString(u"Lamp"));

  CTavrinLight* back = library->Clone(document);
  // A copy back in an ordinary document has its own unique key as its key.
  EXPECT_EQ(back->GetKey(), back->GetUniqueKey());
}

TEST(LightRecord, RoundTripsEveryKindAndStopsAtTheFirstFailure) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  for (const char16_t* kind : kAllKinds) {
    SCOPED_TRACE(CTavrinString(kind).ToUtf8());
    CTavrinLight* light = CTavrinLight::Create(document, kind);
    Vary(*light->GetBasicLight(), 1.0);
    RecordingArchive archive;
    ASSERT_TRUE(light->Save(archive));
    // The target starts as a point light; Load must replace its kind with the saved one.
    CTavrinLight* loaded = CTavrinLight::Create(CTavrinDocument::CreateDocument(true), kPoint);
    ASSERT_TRUE(loaded->Load(archive));
    EXPECT_TRUE(archive.AllRead());
    EXPECT_EQ(loaded->GetLightClassName(), CTavrinString(kind));
    // Vary sets power 10 after any file, so every kind, IES included, saves 10.
    EXPECT_EQ(loaded->GetBasicLight()->GetPower(), 10.0);
    EXPECT_EQ(loaded->GetBasicLight()->GetColor(), light->GetBasicLight()->GetColor());
    // The loaded basic light is kept as a Clone: the further values read are not kept.
    EXPECT_EQ(loaded->GetBasicLight()->GetFurtherValue(0), 0.0);
    EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return light->Save(a); }));
    // The Load check replays the archive just recorded into fresh point lights.
    EXPECT_TRUE(Testing::StopsAtFirstFailure(
        [&](RecordingArchive& a) { return CTavrinLight::Create(document, kPoint)->Load(a); }, archive));
  }
}

TEST(LightRecord, AnUnknownClassNameEndsTheLoad) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  RecordingArchive archive;
  ASSERT_TRUE(CTavrinLight::Create(document, kPoint)->Save(archive));
  std::vector<ArchiveValue> values = archive.Values();
  for (ArchiveValue& value : values) {
    // Only the saved class name is swapped for a name that no kind answers; every other value
    // stays.
    if (value.kind == MemberType::kString && value.stringValue == kPoint) value.stringValue = u"CTavrinBasicNeonLight";
  }
  RecordingArchive renamed(values);
  CTavrinLight* loaded = CTavrinLight::Create(document, kSpot);
  // The load stops at the unknown name and fails.
  EXPECT_FALSE(loaded->Load(renamed));
  EXPECT_EQ(loaded->GetLightClassName(), CTavrinString(kSpot)) << "the old basic light stays";
}

TEST(LightRecord, OlderRevisionsLackTheFurtherValuesAndTheHemisphereFlag) {
  CTavrinBasicIESLight ies;
  ies.SetIESFile(FixturePath("downlight.ies"));
  RecordingArchive archive;
  ASSERT_TRUE(ies.Save(archive));
  // The box (Bool and thirty Doubles), colour, power, three further values, file name, multiplier,
  // hemisphere flag.
  ASSERT_EQ(archive.Values().size(), 31u + 4u + 1u + 3u + 3u);
  std::vector<ArchiveValue> values = archive.Values();
  values.pop_back();                                     // no hemisphere flag before 10040
  // The 31 box values, 4 colour values and 1 power put the three further values at indexes 36 to
  // 38.
  values.erase(values.begin() + 36, values.begin() + 39);  // no further values before 10023
  RecordingArchive old(values);
  CTavrinBasicIESLight loaded;
  // A further value set beforehand shows that an old archive leaves the further values untouched.
  loaded.SetFurtherValue(2, 5.0);
  ASSERT_TRUE(loaded.Load(old));  // read revision 0
  EXPECT_TRUE(old.AllRead());
  // Power is the 1800 saved from the fixture file.
  EXPECT_EQ(loaded.GetPower(), 1800.0);
  EXPECT_EQ(loaded.GetFurtherValue(2), 5.0);
  // With no saved flag, the loaded light reports no hemisphere even though its file is one.
  EXPECT_FALSE(loaded.IsHemisphere());
}

}  // namespace
}  // namespace Tavrin
