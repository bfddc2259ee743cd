/*
 * Checks CTavrinLightSource, a document entity that links to one CTavrinLight and shows that
 * light's basic-light members after its own two. The tests cover five areas. Setting, changing and
 * clearing the link must keep each light's set of users in step. Duplicate and AssignFrom act on
 * the linked light. ExpandBoundingBox gathers the children's boxes and then the linked light's
 * box, as hidden, suppressed, hide-geometry and flag settings allow. Save and Load carry the
 * light's handle, and clones into another document share one copy per original light once
 * RemapAfterClone runs.
 */
#include "model/cameras_lights/light_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/cameras_lights/basic_light_kinds.h"
#include "model/cameras_lights/light.h"
#include "model/core/document.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/recording_archive.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;
using Testing::RecordingArchive;

// A spot light whose box spans (-1, -1, -1) to (1, 1, 1), placed by a light source.
struct LitScene {
  // The members are initialised in declaration order, so the document exists before the light and
  // the source are created in it. The constructor then uses all three.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinLight* light = CTavrinLight::Create(document, u"CTavrinBasicSpotLight");
  CTavrinLightSource* source = CTavrinLightSource::Create(document);

  LitScene() {
    CTavrinBoundingBox box(CTavrin3DVertex(-1, -1, -1), CTavrin3DVertex(1, 1, 1));
    // The box is marked valid; the box tests expect it gathered with its minimum at (-1, -1, -1).
    box.SetValid(true);
    light->GetBasicLight()->SetBoundingBox(box);
    source->SetLight(light);
  }
};

TEST(LightSource, SetLightMovesTheSourceBetweenUserSetsAndNullUnlinks) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinLight* first = CTavrinLight::Create(document, u"CTavrinBasicPointLight");
  CTavrinLight* second = CTavrinLight::Create(document, u"CTavrinBasicSpotLight");
  CTavrinLightSource* source = CTavrinLightSource::Create(document);
  CTavrinLightSource* other = CTavrinLightSource::Create(document);
  EXPECT_EQ(source->GetLight(), nullptr);
  // An unlinked source holds a light ID of index 0.
  EXPECT_EQ(source->GetLightID().GetIndex(), 0u);
  EXPECT_EQ(*source->GetName(), CTavrinString(u"Light Source~1"));

  // Two sources on one light both appear in that light's user set.
  source->SetLight(first);
  other->SetLight(first);
  EXPECT_EQ(source->GetLight(), first);
  EXPECT_FALSE(source->GetLightID().IsHolderHidden());
  EXPECT_EQ(first->GetUsers(), (CTavrinIDSet{source->GetID(), other->GetID()}));
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));

  // Relinking removes this source from the first light's users and leaves the other source there.
  source->SetLight(second);
  EXPECT_EQ(source->GetLight(), second);
  EXPECT_EQ(first->GetUsers(), CTavrinIDSet{other->GetID()});
  EXPECT_EQ(second->GetUsers(), CTavrinIDSet{source->GetID()});

  // Null unlinks: the ID goes back to index 0 and the second light has no users.
  source->SetLight(nullptr);
  EXPECT_EQ(source->GetLight(), nullptr);
  EXPECT_EQ(source->GetLightID().GetIndex(), 0u);
  EXPECT_TRUE(second->GetUsers().empty());
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));
}

TEST(LightSource, MembersAreTheNodesThenTheLightsUnderTheFollowingIndexes) {
  LitScene scene;
  // Two members of the source itself and four of the linked spot light.
  EXPECT_EQ(scene.source->GetDataMemberCount(), 2 + 4);
  const std::vector<std::u16string> expected = {u"Name", u"Hide Geometry", u"Color", u"Power", u"Blend", u"ConeAngle"};
  for (int i = 0; i < 6; ++i) {
    int typeCode = 0;
    CTavrinString name;
    EXPECT_NE(scene.source->GetDataMember(i, &typeCode, &name, false), nullptr);
    EXPECT_EQ(name, CTavrinString(expected[i])) << "member " << i;
  }
  int typeCode = 0;
  CTavrinString name;
  // Index 6 is one past the last member and answers null.
  EXPECT_EQ(scene.source->GetDataMember(6, &typeCode, &name, false), nullptr);
  // The cone angle written through the light source reaches the light.
  *static_cast<double*>(scene.source->GetDataMember(5, &typeCode, &name, false)) = 55.0;
  EXPECT_EQ(static_cast<CTavrinBasicSpotLight*>(scene.light->GetBasicLight())->GetConeAngle(), 55.0);

  // Without a light only the two members of the source remain, and there is nothing to duplicate.
  scene.source->SetLight(nullptr);
  EXPECT_EQ(scene.source->GetDataMemberCount(), 2);
  EXPECT_EQ(scene.source->GetDataMember(2, &typeCode, &name, false), nullptr);
  EXPECT_EQ(scene.source->Duplicate(), nullptr);
}

TEST(LightSource, DuplicateAndAssignFromWorkOnTheLinkedLight) {
  LitScene scene;
  // Duplicate gives a new spot light, separate from the linked light's basic light.
  const std::unique_ptr<CTavrinDataMembersManager> duplicate(scene.source->Duplicate());
  ASSERT_NE(dynamic_cast<CTavrinBasicSpotLight*>(duplicate.get()), nullptr);
  EXPECT_NE(duplicate.get(), scene.light->GetBasicLight());

  CTavrinBasicDirectionalLight directional;
  // Assigning a basic light changes the kind of the linked light, not the source.
  scene.source->AssignFrom(&directional);
  EXPECT_EQ(scene.light->GetLightClassName(), CTavrinString(u"CTavrinBasicDirectionalLight"));
  scene.source->AssignFrom(scene.light->GetBasicLight());  // its own: copied before the old one goes
  EXPECT_EQ(scene.light->GetLightClassName(), CTavrinString(u"CTavrinBasicDirectionalLight"));

  CTavrinLight* other = CTavrinLight::Create(scene.document, u"CTavrinBasicAreaLight");
  // Assigning a whole CTavrinLight relinks the source to that light.
  scene.source->AssignFrom(other);
  EXPECT_EQ(scene.source->GetLight(), other);
  EXPECT_TRUE(Testing::DocumentIsConsistent(scene.document));
}

// One row of the ExpandBoundingBox table: the flags passed, the states set on the parent source,
// whether it keeps its light, and the expected minima.
struct SourceBoxCase {
  const char* name;
  unsigned flags;
  bool hidden;
  bool suppressed;
  bool hideGeometry;
  bool linked;
  std::vector<Vector3d> minima;  // of the boxes gathered, in order
};

// The child's light box (its source stands at (10, 0, 0)) comes first, then the source's own.
const SourceBoxCase kSourceBoxCases[] = {
    {"LightBoxAfterTheChildren", 0, false, false, false, true, {{9, -1, -1}, {-1, -1, -1}}},
    {"LightSourcesLeftOut", EntityType::kLightSource, false, false, false, true, {}},
    {"HiddenGeometryKeepsTheChildren", 0, false, false, true, true, {{9, -1, -1}}},
    {"WithoutLightOnlyTheChildren", 0, false, false, false, false, {{9, -1, -1}}},
    {"HiddenAddsNothing", 0, true, false, false, true, {}},
    {"SuppressedAddsNothing", 0, false, true, false, true, {}},
};

// Each row starts from a LitScene whose source has a child source of its own.
class LightSourceBoxes : public ::testing::TestWithParam<SourceBoxCase> {};

TEST_P(LightSourceBoxes, GatherTheLightsBoxInTheSourcesSpace) {
  const SourceBoxCase& c = GetParam();
  LitScene scene;
  // The child stands at (10, 0, 0) with the same light, so its box gathered in the parent's space
  // has its minimum at (9, -1, -1).
  CTavrinLightSource* child = Testing::Place(CTavrinLightSource::Create(scene.document), CTavrinMatrix::Translation(10, 0, 0));
  child->SetLight(scene.light);
  child->SetParent(scene.source);
  scene.source->SetHidden(c.hidden);
  scene.source->SetSuppressed(c.suppressed);
  scene.source->SetHideGeometry(c.hideGeometry);
  // Only the parent is unlinked; the child keeps its light and still adds its box.
  if (!c.linked) scene.source->SetLight(nullptr);
  std::vector<CTavrinBoundingBox> boxes;
  scene.source->ExpandBoundingBox(boxes, c.flags);
  std::vector<Vector3d> minima;
  // Only minima are compared; their order shows that the child's box comes first.
  for (const CTavrinBoundingBox& box : boxes) minima.push_back(box.GetMinimum().Point());
  EXPECT_EQ(minima, c.minima);
}

// The empty prefix leaves only the case names from CaseName in the test names.
INSTANTIATE_TEST_SUITE_P(, LightSourceBoxes, ::testing::ValuesIn(kSourceBoxCases),
                         Testing::CaseName{});

TEST(LightSourceRecord, RoundTripsTheLightHandle) {
  Testing::CurrentReadRevision revision;
  LitScene scene;
  scene.source->SetName(u"Key light");
  RecordingArchive archive;
  ASSERT_TRUE(scene.source->Save(archive));
  // The load goes into a fresh document, so only the handle's index and type can be checked, not
  // the light itself.
  CTavrinLightSource* loaded = CTavrinLightSource::Create(CTavrinDocument::CreateDocument(true));
  ASSERT_TRUE(loaded->Load(archive));
  // Load must consume every value Save recorded.
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(*loaded->GetName(), CTavrinString(u"Key light"));
  EXPECT_EQ(loaded->GetLightID().GetIndex(), scene.light->GetID().GetIndex());
  EXPECT_EQ(loaded->GetLightID().GetType(), EntityType::kLight);
  // Save is checked on its own; the Load check replays the archive recorded above into a scratch
  // document.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return scene.source->Save(a); }));
  CTavrinDocument* scratch = CTavrinDocument::CreateDocument(true);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return CTavrinLightSource::Create(scratch)->Load(a); },
                                           archive));
}

TEST(LightSourceCopy, IntoAnotherDocumentSourcesNamingOneLightShareOneCopy) {
  LitScene scene;
  CTavrinLightSource* second = CTavrinLightSource::Create(scene.document);
  // Both sources name the same light before cloning.
  second->SetLight(scene.light);
  scene.light->SetName(u"Spot");
  scene.source->SetName(u"Left");
  second->SetName(u"Right");
  static_cast<CTavrinBasicSpotLight*>(scene.light->GetBasicLight())->SetConeAngle(42.0);

  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  auto* left = static_cast<CTavrinLightSource*>(scene.source->Clone(target, true));
  auto* right = static_cast<CTavrinLightSource*>(second->Clone(target, false));
  // Before the remap the clone still points at the original light.
  EXPECT_EQ(left->GetLight(), scene.light) << "a clone shares the light until it is remapped";
  EXPECT_EQ(*left->GetName(), CTavrinString(u"Left"));
  // After both remaps the two clones share one copy in the target. The clone map, keyed by the
  // original light's ID, records that copy.
  left->RemapAfterClone(target, 0);
  right->RemapAfterClone(target, 0);

  CTavrinLight* copy = left->GetLight();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, scene.light);
  EXPECT_EQ(right->GetLight(), copy);
  EXPECT_EQ(copy->GetID().GetDocument(), target);
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Spot"));
  EXPECT_EQ(copy->GetLightClassName(), CTavrinString(u"CTavrinBasicSpotLight"));
  EXPECT_EQ(static_cast<CTavrinBasicSpotLight*>(copy->GetBasicLight())->GetConeAngle(), 42.0);
  EXPECT_EQ(copy->GetUsers(), (CTavrinIDSet{left->GetID(), right->GetID()}));
  // The original light's users are untouched by the clones.
  EXPECT_EQ(scene.light->GetUsers(), (CTavrinIDSet{scene.source->GetID(), second->GetID()}));
  EXPECT_EQ(CTavrinLightSource::GetLightCloneMap().at(scene.light->GetID()), copy->GetID());
  EXPECT_TRUE(Testing::DocumentIsConsistent(target));
  EXPECT_TRUE(Testing::DocumentIsConsistent(scene.document));

  // A copy that no longer exists is made again.
  target->ClearDocument();
  target->RegisterPrototypes();
  auto* again = static_cast<CTavrinLightSource*>(scene.source->Clone(target, true));
  again->RemapAfterClone(target, 0);
  ASSERT_NE(again->GetLight(), nullptr);
  EXPECT_EQ(again->GetLight()->GetID().GetDocument(), target);
  EXPECT_TRUE(Testing::DocumentIsConsistent(target));
}

TEST(LightSourceCopy, ASubtreeCopiedIntoTwoDocumentsLinksEachToALightOfItsOwn) {
  LitScene scene;
  // The group holds both sources, so one tree copy carries two sources that name one light.
  CTavrinTransformNode* group = CTavrinTransformNode::Create(scene.document);
  CTavrinLightSource* second = CTavrinLightSource::Create(scene.document);
  second->SetLight(scene.light);
  scene.source->SetParent(group);
  second->SetParent(group);

  const auto copyInto = [&](CTavrinDocument* target) {
    CTavrinSceneNode* copy = group->CloneTree(target, nullptr);
    // CloneTree copies the group and its children; RemapTree then links the copied sources to
    // lights in the target.
    EXPECT_TRUE(copy->RemapTree(target, EntityType::kTransform));
    std::vector<CTavrinLightSource*> sources;
    // Both children of the copied group are light sources.
    for (CTavrinSceneNode* child : copy->GetChildren()) sources.push_back(static_cast<CTavrinLightSource*>(child));
    EXPECT_EQ(sources.size(), 2u);
    return sources;
  };
  CTavrinDocument* b = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* c = CTavrinDocument::CreateDocument(true);
  const std::vector<CTavrinLightSource*> inB = copyInto(b);
  const std::vector<CTavrinLightSource*> inC = copyInto(c);
  ASSERT_EQ(inC.size(), 2u);
  // Document c must get its own light, not the one made for b.
  CTavrinLight* light = inC[0]->GetLight();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->GetID().GetDocument(), c);
  EXPECT_EQ(inC[1]->GetLight(), light) << "the sources of one copy share one light";
  EXPECT_NE(light, inB[0]->GetLight());
  EXPECT_EQ(inB[0]->GetLight()->GetID().GetDocument(), b);
  EXPECT_TRUE(Testing::DocumentIsConsistent(c));

  // Clearing b must leave c's links and user sets as they were.
  b->ClearDocument();
  EXPECT_EQ(inC[0]->GetLight(), light);
  EXPECT_EQ(inC[1]->GetLight(), light);
  EXPECT_EQ(light->GetUsers(), (CTavrinIDSet{inC[0]->GetID(), inC[1]->GetID()}));
  EXPECT_TRUE(Testing::DocumentIsConsistent(c));
}

}  // namespace
}  // namespace Tavrin
