/*
 * Checks that a document's CollectMaterials appends its materials in creation order and, when
 * asked, leaves out hidden ones or ones that no visible, unsuppressed object uses. It also checks
 * that collection follows document instances into the documents they name. MaterialScene builds
 * one material of each kind. Each parameter case names its expected materials as pointers to the
 * scene's members, so the expected list is built against the scene made in that test. The instance
 * test builds a chain of documents that loops back to the start, calls twice and expects each
 * document's material once each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/materials/material.h"
#include "model/scene/document_instance.h"
#include "model/scene/object_3d.h"
#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

// A document whose materials are: plain (used by a visible object), hidden (used by a visible
// object), unused, usedByHidden and usedBySuppressed.
struct MaterialScene {
  // Declared first because members are initialised in declaration order and every material below
  // is made in this document; that same order fixes the creation order the cases expect.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* plain = Used(false, false);
  CTavrinMaterial* hidden = Used(false, false);
  CTavrinMaterial* unused = CTavrinMaterial::Create(document);
  CTavrinMaterial* usedByHidden = Used(true, false);
  CTavrinMaterial* usedBySuppressed = Used(false, true);

  // The hidden material's user stays visible, so only the material's own flag can exclude it.
  MaterialScene() { hidden->SetHidden(true); }

  CTavrinMaterial* Used(bool hiddenUser, bool suppressedUser) {
    CTavrinMaterial* material = CTavrinMaterial::Create(document);
    CTavrin3DObject* user = CTavrin3DObject::Create(document);
    material->AddUser(user);
    user->SetHidden(hiddenUser);
    user->SetSuppressed(suppressedUser);
    return material;
  }
};

struct CollectCase {
  const char* name;
  bool skipHidden;
  bool skipUnused;
  // Pointers to MaterialScene members let a case name materials before any scene exists.
  std::vector<CTavrinMaterial* MaterialScene::*> expected;
};

class DocumentCollectMaterials : public ::testing::TestWithParam<CollectCase> {};

TEST_P(DocumentCollectMaterials, LeavesOutWhatTheFlagsSay) {
  const CollectCase& c = GetParam();
  MaterialScene scene;
  std::vector<CTavrinMaterial*> expected = {nullptr};  // the list is appended to
  for (CTavrinMaterial* MaterialScene::*member : c.expected) expected.push_back(scene.*member);
  // Starting with a null entry checks that collection appends rather than clears.
  std::vector<CTavrinMaterial*> collected = {nullptr};
  scene.document->CollectMaterials(collected, c.skipHidden, c.skipUnused);
  EXPECT_EQ(collected, expected);
}

using S = MaterialScene;
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentCollectMaterials,
    ::testing::Values(
        CollectCase{"AllInCreationOrder", false, false, {&S::plain, &S::hidden, &S::unused, &S::usedByHidden, &S::usedBySuppressed}},
        CollectCase{"WithoutHidden", true, false, {&S::plain, &S::unused, &S::usedByHidden, &S::usedBySuppressed}},
        CollectCase{"WithoutThoseNoVisibleObjectUses", false, true, {&S::plain, &S::hidden}},
        CollectCase{"OnlyVisibleAndUsed", true, true, {&S::plain}}),
    Testing::CaseName{});

TEST(Document, CollectMaterialsReachesInstancedDocumentsOncePerCall) {
  CTavrinDocument* outer = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* inner = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* deeper = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* outerMaterial = CTavrinMaterial::Create(outer);
  CTavrinMaterial* innerMaterial = CTavrinMaterial::Create(inner);
  CTavrinMaterial* deeperMaterial = CTavrinMaterial::Create(deeper);
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(outer), inner);
  // Two instances of the same document; its material is still expected once.
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(outer), inner);
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(inner), deeper);
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(deeper), outer);  // a cycle
  CTavrinDocumentInstance::Create(outer);  // names no document

  const std::vector<CTavrinMaterial*> expected = {outerMaterial, innerMaterial, deeperMaterial};
  // The second call must give the same three materials, so documents reached in the first call are
  // not skipped in the next.
  for (int call = 0; call < 2; ++call) {
    std::vector<CTavrinMaterial*> collected;
    outer->CollectMaterials(collected, false, false);
    EXPECT_EQ(collected, expected) << "call " << call;
  }
}

}  // namespace
}  // namespace Tavrin
