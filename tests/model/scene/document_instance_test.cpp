// Document instances: walks, boxes and world matrices through them, hiding, shared and deep copies,
// cycles of documents that instance each other, and the record.

#include "model/scene/document_instance.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;
using Testing::DocumentIsConsistent;
using Testing::ExpectMatrixNear;
using Testing::MakeCube;
using Testing::Place;

constexpr unsigned kRemapAll = EntityType::kMaterial | EntityType::kTransform | EntityType::kDecal;

CTavrinDocumentInstance* InstanceOf(CTavrinDocument* in, CTavrinDocument* instanced, const CTavrinMatrix& placement) {
  CTavrinDocumentInstance* instance = Place(CTavrinDocumentInstance::Create(in), placement);
  CTavrinDocumentInstance::SetDocument(instance, instanced);
  return instance;
}

// Instancers of one document living in several documents come in handle order, which depends on
// the documents' random UUIDs: compare them as sets.
std::set<CTavrinDocumentInstance*> InstanceSet(const std::vector<CTavrinDocumentInstance*>& instances) {
  return {instances.begin(), instances.end()};
}

// A library whose visible root is a unit cube moved by (0, 0, 5) with a material (its hidden root
// is a cube far away), placed in a scene by `count` instances below a group moved by (10, 0, 0);
// instance i is moved by (0, 20 * (i + 1), 0).
struct InstancedLibrary {
  CTavrinDocument* library = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* scene = CTavrinDocument::CreateDocument(true);
  CTavrin3DObject* cube = MakeCube(library, CTavrinMatrix::Translation(0, 0, 5));
  CTavrin3DObject* hiddenCube = MakeCube(library, CTavrinMatrix::Translation(-100, 0, 0));
  CTavrinMaterial* material = CTavrinMaterial::Create(library);
  CTavrinTransformNode* group = Place(CTavrinTransformNode::Create(scene), CTavrinMatrix::Translation(10, 0, 0));
  std::vector<CTavrinDocumentInstance*> instances;

  explicit InstancedLibrary(int count) {
    cube->SetMaterial(material);
    hiddenCube->SetHidden(true);
    for (int i = 0; i < count; ++i) {
      instances.push_back(InstanceOf(scene, library, CTavrinMatrix::Translation(0, 20.0 * (i + 1), 0)));
      instances.back()->SetParent(group);
    }
  }
};

struct ThroughInstancesCase {
  const char* name;
  int instances;
  Vector3d minimum;
  Vector3d maximum;
  std::vector<int> nodesWithInstanced;  // indices: -1 the group, -2 the cube, i instance i
};

const ThroughInstancesCase kThroughInstancesCases[] = {
    {"OneInstance", 1, {10, 20, 5}, {11, 21, 6}, {-1, 0, -2}},
    {"TwoInstances", 2, {10, 20, 5}, {11, 41, 6}, {-1, 0, -2, 1, -2}},
};

class ThroughInstances : public ::testing::TestWithParam<ThroughInstancesCase> {};

TEST_P(ThroughInstances, WalksBoxesAndWorldMatricesReachTheInstancedDocument) {
  const ThroughInstancesCase& c = GetParam();
  InstancedLibrary fixture(c.instances);

  const CTavrinBoundingBox box = fixture.scene->GetBoundingBox(0);
  ASSERT_TRUE(box.IsValid());
  EXPECT_EQ(box.GetMinimum().Point(), c.minimum);
  EXPECT_EQ(box.GetMaximum().Point(), c.maximum);
  EXPECT_FALSE(fixture.scene->GetBoundingBox(EntityType::kDocumentInstance).IsValid());

  // The scene nodes, each instance followed by the instanced document's own (the hidden cube too).
  std::vector<CTavrinSceneNode*> expected;
  for (int index : c.nodesWithInstanced) {
    if (index == -1) expected.push_back(fixture.group);
    if (index >= 0) expected.push_back(fixture.instances[index]);
    if (index == -2) {
      expected.push_back(fixture.cube);
      expected.push_back(fixture.hiddenCube);
    }
  }
  std::vector<CTavrinSceneNode*> nodes;
  fixture.scene->CollectSceneNodes(nodes, true);
  EXPECT_EQ(nodes, expected);

  // The instanced document is collected once however many instances place it.
  EXPECT_EQ(fixture.group->Collect3DObjects(), (std::vector<CTavrin3DObject*>{fixture.cube, fixture.hiddenCube}));
  std::vector<CTavrinMaterial*> materials;
  fixture.scene->CollectMaterials(materials, false, false);
  EXPECT_EQ(materials, std::vector<CTavrinMaterial*>{fixture.material});

  // The world matrix continues through the first instance.
  EXPECT_EQ(fixture.cube->GetParent(true), fixture.instances.front());
  ExpectMatrixNear(fixture.cube->GetWorldMatrix(true), CTavrinMatrix::Translation(10, 20, 5));
  ExpectMatrixNear(fixture.cube->GetWorldMatrix(false), CTavrinMatrix::Translation(10, 20, 0));
}

INSTANTIATE_TEST_SUITE_P(, ThroughInstances, ::testing::ValuesIn(kThroughInstancesCases),
                         Testing::CaseName{});

TEST(DocumentInstanceHiding, HidingTheLastVisibleInstanceHidesTheRootsAndShowingAnyShowsThem) {
  InstancedLibrary fixture(2);
  CTavrinTransformNode* keptHidden = CTavrinTransformNode::Create(fixture.library);
  keptHidden->SetHidden(true);

  fixture.instances[0]->SetHidden(true);
  EXPECT_FALSE(fixture.cube->IsHidden());  // the second instance still shows the library
  fixture.instances[1]->SetHidden(true);
  EXPECT_TRUE(fixture.cube->IsHidden());
  EXPECT_TRUE(fixture.cube->IsAutoHidden());
  EXPECT_FALSE(keptHidden->IsAutoHidden());

  fixture.instances[0]->SetHidden(false);
  EXPECT_FALSE(fixture.cube->IsHidden());
  EXPECT_FALSE(fixture.cube->IsAutoHidden());
  EXPECT_TRUE(keptHidden->IsHidden());  // hidden by other means: stays hidden
  EXPECT_TRUE(fixture.hiddenCube->IsHidden());
}

TEST(DocumentInstanceCopy, AShallowCloneNamesTheSameDocumentAndJoinsItsInstancers) {
  InstancedLibrary fixture(1);
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  fixture.instances[0]->SetName(u"Shelf");
  auto* copy = static_cast<CTavrinDocumentInstance*>(fixture.instances[0]->Clone(target, false));
  EXPECT_EQ(copy->GetID().GetDocument(), target);
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Shelf"));
  EXPECT_EQ(copy->GetInstancedDocument(), fixture.library);
  std::vector<CTavrinDocumentInstance*> instancers;
  fixture.library->CollectInstancers(instancers);
  EXPECT_EQ(InstanceSet(instancers), InstanceSet({fixture.instances[0], copy}));
  EXPECT_TRUE(DocumentIsConsistent(target));

  // CloneInstance: the node's data and the same document, without joining the instancers.
  CTavrinDocumentInstance* library = fixture.instances[0]->CloneInstance(nullptr);
  EXPECT_EQ(library->GetParentID(), fixture.group->GetID());  // the handle only: not among its children
  library->SetParent(nullptr);  // the default document outlives this test
  CTavrinDocument* defaultDocument = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  EXPECT_EQ(library->GetID().GetDocument(), defaultDocument);
  EXPECT_EQ(*library->GetName(), CTavrinString(u"Shelf"));
  EXPECT_EQ(library->GetDocumentUuid(), fixture.library->GetUuid());
  ASSERT_NE(library->GetTransform(), nullptr);
  EXPECT_NE(library->GetTransform(), fixture.instances[0]->GetTransform());
  ExpectMatrixNear(library->GetTransform()->GetMatrix(), CTavrinMatrix::Translation(0, 20, 0));
  fixture.library->CollectInstancers(instancers);
  EXPECT_EQ(instancers.size(), 2u);
}

TEST(DocumentInstanceCopy, DeepClonesOfAnyInstanceShareOneCopyThatIsRemappedOnce) {
  InstancedLibrary fixture(2);
  CTavrinDocument* firstTarget = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* secondTarget = CTavrinDocument::CreateDocument(true);
  auto* first = static_cast<CTavrinDocumentInstance*>(fixture.instances[0]->Clone(firstTarget, true));
  auto* second = static_cast<CTavrinDocumentInstance*>(fixture.instances[1]->Clone(secondTarget, true));

  CTavrinDocument* copied = first->GetInstancedDocument();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, fixture.library);
  EXPECT_EQ(second->GetInstancedDocument(), copied);
  EXPECT_EQ(CTavrinDocumentInstance::GetDocumentCopyMap().at(fixture.library->GetUuid()), copied->GetUuid());
  std::vector<CTavrinDocumentInstance*> instancers;
  copied->CollectInstancers(instancers);
  EXPECT_EQ(InstanceSet(instancers), InstanceSet({first, second}));
  fixture.library->CollectInstancers(instancers);
  EXPECT_EQ(instancers, fixture.instances);  // the copies left the original's instancers

  // The copy holds the visible root only, still sharing the original's transform and material.
  std::vector<CTavrinSceneNode*> roots;
  copied->CollectRootNodes(roots);
  ASSERT_EQ(roots.size(), 1u);
  auto* cubeCopy = dynamic_cast<CTavrin3DObject*>(roots[0]);
  ASSERT_NE(cubeCopy, nullptr);
  EXPECT_EQ(cubeCopy->GetTransform(), fixture.cube->GetTransform());
  EXPECT_EQ(cubeCopy->GetMaterial(), fixture.material);

  first->RemapAfterClone(nullptr, kRemapAll);
  CTavrinTransform* remappedTransform = cubeCopy->GetTransform();
  ASSERT_NE(remappedTransform, fixture.cube->GetTransform());
  EXPECT_EQ(remappedTransform->GetID().GetDocument(), copied);
  EXPECT_EQ(cubeCopy->GetMaterial()->GetID().GetDocument(), copied);
  second->RemapAfterClone(nullptr, kRemapAll);  // remapped once: nothing changes
  EXPECT_EQ(cubeCopy->GetTransform(), remappedTransform);
  // The original is a key mapped to its copy: it is never remapped this way.
  fixture.instances[0]->RemapAfterClone(nullptr, kRemapAll);
  EXPECT_EQ(fixture.cube->GetTransform()->GetID().GetDocument(), fixture.library);
  EXPECT_EQ(fixture.cube->GetMaterial(), fixture.material);

  EXPECT_TRUE(DocumentIsConsistent(fixture.library));
  EXPECT_TRUE(DocumentIsConsistent(copied, EntityType::kTransform | EntityType::kMaterial));
  EXPECT_TRUE(DocumentIsConsistent(firstTarget));
}

// Documents that instance each other: `documents` documents in a ring, each with a cube root moved
// by (0, 0, 5) and an instance of the next one moved by (0, 20, 0); a ring of one instances itself.
struct InstanceRing {
  std::vector<CTavrinDocument*> documents;
  std::vector<CTavrin3DObject*> cubes;
  std::vector<CTavrinDocumentInstance*> instances;

  explicit InstanceRing(int count) {
    for (int i = 0; i < count; ++i) {
      documents.push_back(CTavrinDocument::CreateDocument(true));
      cubes.push_back(MakeCube(documents.back(), CTavrinMatrix::Translation(0, 0, 5)));
    }
    for (int i = 0; i < count; ++i) {
      instances.push_back(InstanceOf(documents[i], documents[(i + 1) % count], CTavrinMatrix::Translation(0, 20, 0)));
    }
  }
};

struct RingCase {
  const char* name;
  int documents;
  Vector3d maximum;  // of the first document's box; the minimum is (0, 0, 5)
  CTavrinMatrix lastCubeWorld;
};

const RingCase kRingCases[] = {
    {"ADocumentInstancingItself", 1, {1, 1, 6}, CTavrinMatrix::Translation(0, 0, 5)},
    {"TwoDocumentsInstancingEachOther", 2, {1, 21, 6}, CTavrinMatrix::Translation(0, 20, 5)},
};

class InstanceCycles : public ::testing::TestWithParam<RingCase> {};

TEST_P(InstanceCycles, EveryWalkEndsWithEachDocumentOnce) {
  const RingCase& c = GetParam();
  InstanceRing ring(c.documents);
  CTavrinDocument* first = ring.documents.front();

  const CTavrinBoundingBox box = first->GetBoundingBox(0);
  ASSERT_TRUE(box.IsValid());
  EXPECT_EQ(box.GetMinimum().Point(), Vector3d(0, 0, 5));
  EXPECT_EQ(box.GetMaximum().Point(), c.maximum);

  std::vector<CTavrinSceneNode*> nodes;
  first->CollectSceneNodes(nodes, true);
  EXPECT_EQ(nodes.size(), 2u * ring.documents.size());
  EXPECT_EQ(ring.instances.front()->Collect3DObjects().size(), ring.documents.size());
  std::vector<CTavrinMaterial*> materials;
  first->CollectMaterials(materials, false, false);
  first->ComputeAllVertexNormals(false);
  EXPECT_TRUE(materials.empty());
  ExpectMatrixNear(ring.cubes.back()->GetWorldMatrix(true), c.lastCubeWorld);

  // Hiding the only instance of a document of the ring hides its roots, and so on round the ring.
  ring.instances.back()->SetHidden(true);
  for (CTavrin3DObject* cube : ring.cubes) EXPECT_TRUE(cube->IsHidden());
  ring.instances.back()->SetHidden(false);
  for (CTavrin3DObject* cube : ring.cubes) EXPECT_FALSE(cube->IsHidden());
}

TEST_P(InstanceCycles, ADeepCopyCopiesEachDocumentOnceAndItsCopiesInstanceEachOther) {
  const RingCase& c = GetParam();
  InstanceRing ring(c.documents);
  CTavrinDocument* scene = CTavrinDocument::CreateDocument(true);
  CTavrinDocumentInstance* placed = InstanceOf(scene, ring.documents.front(), CTavrinMatrix());
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  auto* copy = static_cast<CTavrinDocumentInstance*>(placed->CloneTree(target, nullptr));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->RemapTree(target, kRemapAll));

  // Follow the copies round the ring: each names the copy of the next document, and the last one
  // names the copy of the first again.
  std::vector<CTavrinDocument*> copies;
  for (CTavrinDocument* original : ring.documents) {
    copies.push_back(
        CTavrinDocumentRegistry::GetRegistry()->FindDocument(CTavrinDocumentInstance::GetDocumentCopyMap().at(original->GetUuid())));
    ASSERT_NE(copies.back(), nullptr);
  }
  EXPECT_EQ(copy->GetInstancedDocument(), copies.front());
  for (std::size_t i = 0; i < copies.size(); ++i) {
    std::vector<CTavrinSceneNode*> roots;
    copies[i]->CollectRootNodes(roots);
    ASSERT_EQ(roots.size(), 2u) << "copy " << i;
    auto* instance = dynamic_cast<CTavrinDocumentInstance*>(roots[1]);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetInstancedDocument(), copies[(i + 1) % copies.size()]) << "copy " << i;
    EXPECT_TRUE(DocumentIsConsistent(copies[i], EntityType::kTransform)) << "copy " << i;
    EXPECT_TRUE(DocumentIsConsistent(ring.documents[i])) << "original " << i;
  }
  EXPECT_TRUE(DocumentIsConsistent(target, EntityType::kTransform));
  const CTavrinBoundingBox box = copies.front()->GetBoundingBox(0);
  EXPECT_EQ(box.GetMaximum().Point(), c.maximum);
}

INSTANTIATE_TEST_SUITE_P(, InstanceCycles, ::testing::ValuesIn(kRingCases),
                         Testing::CaseName{});

TEST(DocumentInstanceRecord, SavesTheNodeAndTheDocumentUuidAndLoadsOneFreshUuidPerDocument) {
  Testing::CurrentReadRevision revision;
  InstancedLibrary fixture(2);
  Testing::RecordingArchive archive;
  ASSERT_TRUE(fixture.instances[0]->Save(archive));
  ASSERT_TRUE(fixture.instances[1]->Save(archive));
  EXPECT_EQ(archive.Values().back(), Testing::ArchiveValue::String(fixture.library->GetUuid().ToString().Wide()));

  CTavrinDocument* loadedInto = CTavrinDocument::CreateDocument(true);
  CTavrinDocumentInstance* first = CTavrinDocumentInstance::Create(loadedInto);
  CTavrinDocumentInstance* second = CTavrinDocumentInstance::Create(loadedInto);
  ASSERT_TRUE(first->Load(archive));
  ASSERT_TRUE(second->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_TRUE(first->GetDocumentUuid().IsSet());
  EXPECT_FALSE(first->GetDocumentUuid() == fixture.library->GetUuid());
  EXPECT_EQ(first->GetDocumentUuid(), second->GetDocumentUuid());
  std::vector<CTavrinDocumentInstance*> instancers;
  fixture.library->CollectInstancers(instancers);
  EXPECT_EQ(instancers, fixture.instances);  // loading enters no instancer set

  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&fixture](Testing::RecordingArchive& a) { return fixture.instances[0]->Save(a); }));
  Testing::RecordingArchive one;
  ASSERT_TRUE(fixture.instances[0]->Save(one));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [loadedInto](Testing::RecordingArchive& a) { return CTavrinDocumentInstance::Create(loadedInto)->Load(a); },
      one));
}

}  // namespace
}  // namespace Tavrin
