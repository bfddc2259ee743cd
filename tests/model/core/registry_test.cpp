/*
 * Tests CTavrinDocumentRegistry: the default document built on first use, which document is
 * current, lookup by uuid, and the remapping of file ids. The first two tests pass their bodies to
 * Testing::InFreshProcess because they check the registry returned by GetRegistry on its first
 * use. The other tests share the process's registry, so they only compare documents they create
 * themselves or the default document they ask for.
 */
#include "model/core/document_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "model/core/document.h"
#include "model/core/entity.h"
#include "model/materials/material.h"
#include "tests/support/fresh_process.h"

namespace Tavrin {
namespace {

TEST(DocumentRegistry, FirstUseMakesTheDefaultDocumentButNoCurrentOne) {
  Testing::InFreshProcess([] {
    CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
    CTavrinDocument* fallback = registry->GetDefaultDocument();
    ASSERT_NE(fallback, nullptr);
    // The default document starts with exactly one material and one material group.
    EXPECT_EQ(fallback->GetEntityCount(EntityType::kMaterial), 1u);
    EXPECT_EQ(fallback->GetEntityCount(EntityType::kMaterialGroup), 1u);
    EXPECT_EQ(registry->GetDefaultDocument(), fallback);

    // No document is current yet: entering without a document makes a second one, with prototypes.
    auto* material = new CTavrinMaterial;
    // With a null document and no current one, registration creates a new document and makes it
    // current instead of using the default.
    CTavrinEntity::RegisterInDocument(material, nullptr);
    CTavrinDocument* current = registry->GetCurrentDocument();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, fallback);
    EXPECT_EQ(material->GetID().GetDocument(), current);
    EXPECT_EQ(material->GetID().GetIndex(), 1u);
    EXPECT_EQ(current->GetEntityCount(EntityType::kCamera), 1u);
    // The default document still has one material, so the registration left it untouched.
    EXPECT_EQ(fallback->GetEntityCount(EntityType::kMaterial), 1u);
  });
}

TEST(DocumentRegistry, FirstCreatedDocumentFollowsTheDefaultOne) {
  Testing::InFreshProcess([] {
    // Creating a document makes it current, yet the default document is still a separate one made
    // on request.
    CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
    CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
    EXPECT_NE(registry->GetDefaultDocument(), document);
    EXPECT_EQ(registry->GetCurrentDocument(), document);
  });
}

TEST(DocumentRegistry, CurrentAndDefaultDocuments) {
  CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
  CTavrinDocument* first = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* second = CTavrinDocument::CreateDocument(true);
  // Each CreateDocument call replaces the current document, so the second one wins.
  EXPECT_EQ(registry->GetCurrentDocument(), second);  // the newest is current

  CTavrinDocument* fallback = registry->GetDefaultDocument();
  EXPECT_NE(fallback, first);
  EXPECT_NE(fallback, second);
  EXPECT_EQ(registry->GetCurrentDocument(), second);  // asking for the default changes nothing

  // Registering null makes the default document current.
  registry->RegisterDocument(nullptr);
  EXPECT_EQ(registry->GetCurrentDocument(), fallback);
  registry->RegisterDocument(first);  // registered already: only made current
  EXPECT_EQ(registry->GetCurrentDocument(), first);
  // FindDocument answers with the document registered under that uuid.
  EXPECT_EQ(registry->FindDocument(first->GetUuid()), first);
}

TEST(DocumentRegistry, FindAnswersOnlyRegisteredUuids) {
  CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
  CTavrinDocument::CreateDocument(true);
  // Neither a default-constructed uuid nor a freshly created one matches a document.
  EXPECT_EQ(registry->FindDocument(CTavrinUuid()), nullptr);
  EXPECT_EQ(registry->FindDocument(CTavrinUuid::Create()), nullptr);
}

TEST(DocumentRegistry, RemapFileIdGivesOneFreshUuidPerUuid) {
  CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
  const CTavrinUuid a = CTavrinUuid::Create();
  const CTavrinUuid b = CTavrinUuid::Create();
  // RemapFileId must return a set uuid that differs from its input, the same answer when asked
  // again for that input, and a different answer for each other input.
  const CTavrinUuid forA = registry->RemapFileId(a);
  EXPECT_TRUE(forA.IsSet());
  EXPECT_FALSE(forA == a);
  EXPECT_TRUE(registry->RemapFileId(a) == forA);
  const CTavrinUuid forB = registry->RemapFileId(b);
  EXPECT_FALSE(forB == forA);
  EXPECT_FALSE(forB == b);
}

}  // namespace
}  // namespace Tavrin
