/*
 * Tests two types: CTavrinUuid, with its text form, its record and the remapping applied on load,
 * and CTavrinID handles, which name an entity by index, type code and document uuid. A handle
 * looks up its entity on the first GetEntity and caches it, and that is when it joins the entity's
 * referrers. Copying, assigning, moving, destroying and loading a handle all change which referrer
 * set it belongs to. The holder-hidden flags of the resolved handles decide whether an entity is
 * auto-hidden. When an entity is destroyed its cached handles are unset, and ordered sets and maps
 * keyed by handles must stay consistent through that.
 */
#include "model/core/id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/geometry/geometry.h"
#include "model/core/resolve.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/scene_node.h"
#include "tests/support/recording_archive.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// Counts only the handles that hold the entity, leaving out its own.
int ReferrerCount(const CTavrinEntity* entity) {
  std::vector<CTavrinID*> referrers;
  entity->GetReferrers(referrers, false);
  return static_cast<int>(referrers.size());
}

// Asks with true so that the entity's own handle can be found as well.
bool IsReferrer(const CTavrinEntity* entity, const CTavrinID* handle) {
  std::vector<CTavrinID*> referrers;
  entity->GetReferrers(referrers, true);
  return std::find(referrers.begin(), referrers.end(), handle) != referrers.end();
}

// A document with prototypes and two materials at positions 1 and 2.
class Handles : public ::testing::Test {
 protected:
  // Members initialize in declaration order, so the document exists before first and second are
  // created, and they take indices 1 and 2.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* first = CTavrinMaterial::Create(document);
  CTavrinMaterial* second = CTavrinMaterial::Create(document);
};

TEST(Uuid, NilTextAndRecord) {
  CTavrinUuid nil;
  EXPECT_FALSE(nil.IsSet());
  // A nil uuid prints as all zeros and is saved as that single string.
  EXPECT_EQ(nil.ToString(), CTavrinString(u"00000000-0000-0000-0000-000000000000"));
  RecordingArchive archive;
  ASSERT_TRUE(nil.Save(archive));
  EXPECT_EQ(archive.Values(), std::vector<ArchiveValue>{ArchiveValue::String(u"00000000-0000-0000-0000-000000000000")});
}

TEST(Uuid, LoadGivesOneFreshUuidPerDistinctLoadedUuid) {
  const char16_t* a = u"0123abcd-4567-89ef-fedc-ba9876543210";
  const char16_t* b = u"{FFFFFFFF-0000-0000-0000-000000000001}";
  // Loads five values: a twice, a braced uppercase b, a nil uuid and text that does not parse.
  RecordingArchive archive({ArchiveValue::String(a), ArchiveValue::String(b), ArchiveValue::String(a),
                            ArchiveValue::String(u"00000000-0000-0000-0000-000000000000"),
                            ArchiveValue::String(u"not a uuid")});
  CTavrinUuid loaded[5];
  for (CTavrinUuid& uuid : loaded) ASSERT_TRUE(uuid.Load(archive));
  EXPECT_TRUE(loaded[0].IsSet());
  // Each distinct uuid read is remapped to a fresh one. The same input maps to the same output,
  // while b gets one of its own.
  EXPECT_FALSE(loaded[0] == CTavrinUuid::FromString(a));  // replaced
  EXPECT_FALSE(loaded[0] == loaded[1]);
  EXPECT_TRUE(loaded[0] == loaded[2]);
  // The top four bits of data3 are 4, the version field of a random uuid.
  EXPECT_EQ(loaded[0].Get().data3 >> 12, 4);
  EXPECT_FALSE(loaded[3].IsSet());  // nil stays nil
  EXPECT_FALSE(loaded[4].IsSet());  // unparseable text is nil
  // The registry answers the same fresh uuid for b that Load produced.
  EXPECT_TRUE(CTavrinDocumentRegistry::GetRegistry()->RemapFileId(CTavrinUuid::FromString(b)) == loaded[1]);

  CTavrinUuid kept = CTavrinUuid::Create();
  const CTavrinUuid before = kept;
  // The archive is exhausted after five reads, so the sixth Load fails and leaves the value as it
  // was.
  EXPECT_FALSE(kept.Load(archive));  // nothing left to read
  EXPECT_TRUE(kept == before);
}

// A default handle has index 0, type code 0 and a nil uuid, starts hidden-held and resolves to
// nothing.
TEST(Handle, FreshHandleResolvesToNothing) {
  const CTavrinID handle;
  EXPECT_EQ(handle.GetIndex(), 0u);
  EXPECT_EQ(handle.GetType(), 0);
  EXPECT_FALSE(handle.GetDocumentUuid().IsSet());
  EXPECT_TRUE(handle.IsHolderHidden());
  EXPECT_EQ(handle.GetEntity(), nullptr);
  EXPECT_EQ(handle.GetDocument(), nullptr);
}

// A handle built from its parts finds its document by uuid right away. It joins the referrers only
// on its first GetEntity, and the second call uses the cache without entering it again.
TEST_F(Handles, ResolutionLooksUpOnceAndCaches) {
  const CTavrinID handle(2, EntityType::kMaterial, document->GetUuid());
  EXPECT_EQ(handle.GetDocument(), document);
  EXPECT_FALSE(IsReferrer(second, &handle));
  EXPECT_EQ(handle.GetEntity(), second);
  EXPECT_TRUE(IsReferrer(second, &handle));
  EXPECT_EQ(handle.GetEntity(), second);
  EXPECT_EQ(ReferrerCount(second), 1);  // entered once
}

// One case of a handle that must not resolve. registeredDocument picks the fixture's document uuid
// or a fresh one that no document has.
struct UnresolvableCase {
  const char* name;
  unsigned index;
  int type;
  bool registeredDocument;
};

class HandleUnresolvable : public Testing::DocumentTestWithParam<UnresolvableCase> {};

// Only one material is created, so index 2 is past the end of the list.
TEST_P(HandleUnresolvable, AnswersNull) {
  const UnresolvableCase& c = GetParam();
  CTavrinMaterial::Create(document);
  const CTavrinID handle(c.index, c.type, c.registeredDocument ? document->GetUuid() : CTavrinUuid::Create());
  EXPECT_EQ(handle.GetEntity(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandleUnresolvable,
    ::testing::Values(UnresolvableCase{"IndexPastTheEnd", 2, EntityType::kMaterial, true},
                      UnresolvableCase{"TypeCodeOfNoClass", 1, 0x3, true},
                      UnresolvableCase{"TypeCodeAboveTheTwenty", 1, 0x100000, true},
                      UnresolvableCase{"UnregisteredDocument", 1, EntityType::kMaterial, false},
                      UnresolvableCase{"IndexZeroNamesNoPrototype", 0, EntityType::kMaterial, true}),
    Testing::CaseName{});

// A copy shares the resolved entity and joins the referrers at once, but starts hidden-held.
// Leaving scope removes it from the referrers.
TEST_F(Handles, CopiesShareTheCacheAndLeaveWhenTheyGo) {
  const CTavrinID own = first->GetID();
  {
    CTavrinID copy(own);
    EXPECT_TRUE(IsReferrer(first, &copy));
    EXPECT_EQ(copy.GetEntity(), first);
    EXPECT_TRUE(copy.IsHolderHidden());  // a copy starts hidden-held
  }
  EXPECT_EQ(ReferrerCount(first), 1);  // only `own` is left

  CTavrinID assigned = second->GetID();
  assigned.SetHolderHidden(false);
  // Assignment moves the referrer entry from second to first but does not copy the holder-hidden
  // flag. Self-assignment keeps the handle a referrer.
  assigned = own;
  EXPECT_FALSE(IsReferrer(second, &assigned));
  EXPECT_TRUE(IsReferrer(first, &assigned));
  EXPECT_FALSE(assigned.IsHolderHidden());  // not copied
  assigned = assigned;
  EXPECT_EQ(assigned.GetEntity(), first);
  EXPECT_TRUE(IsReferrer(first, &assigned));
}

// copy resolved and is unset by the destruction. uncached never resolved, so it keeps its index,
// type and uuid.
TEST_F(Handles, DestroyedEntityUnsetsItsHandlesForGood) {
  CTavrinID copy = second->GetID();
  const CTavrinID uncached(2, EntityType::kMaterial, document->GetUuid());
  document->ClearDocument();
  EXPECT_EQ(copy.GetIndex(), 0u);
  EXPECT_EQ(copy.GetEntity(), nullptr);

  // Another entity takes the same index: the unset handle still finds nothing, a handle that never
  // resolved the old one finds the new one.
  document->RegisterPrototypes();
  CTavrinMaterial::Create(document);
  CTavrinMaterial* successor = CTavrinMaterial::Create(document);
  EXPECT_EQ(copy.GetEntity(), nullptr);
  EXPECT_EQ(uncached.GetEntity(), successor);

  RecordingArchive archive;
  ASSERT_TRUE(copy.Save(archive));
  // An unset handle saves index 0 as its first value.
  EXPECT_EQ(archive.Values()[0], ArchiveValue::Int(0));
}

// Two handles unset by the same destruction compare equal in both directions, so the set keeps one
// of them.
TEST_F(Handles, HandlesUnsetByOneDestructionStayEqual) {
  const CTavrinID a = first->GetID();
  const CTavrinID b = a;
  document->ClearDocument();
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_EQ(CTavrinIDSet({a, b}).size(), 1u);
}

TEST(Handle, OrderIsTypeThenDocumentThenIndex) {
  const CTavrinUuid low = CTavrinUuid::FromString(u"10000000-0000-4000-8000-000000000000");
  const CTavrinUuid high = CTavrinUuid::FromString(u"f0000000-0000-4000-8000-000000000000");
  const CTavrinID material(9, EntityType::kMaterial, high);
  const CTavrinID geometry(1, EntityType::kGeometry, low);
  // The type code orders first: this material sorts before this geometry although its uuid and
  // index are higher.
  EXPECT_TRUE(material < geometry);
  EXPECT_FALSE(geometry < material);
  // With equal types the uuid decides, and after that the index as an unsigned number, so
  // 0x80000000 sorts after 1.
  EXPECT_TRUE(CTavrinID(9, EntityType::kGeometry, low) < CTavrinID(1, EntityType::kGeometry, high));
  EXPECT_TRUE(CTavrinID(2, EntityType::kGeometry, low) < CTavrinID(10, EntityType::kGeometry, low));
  EXPECT_TRUE(CTavrinID(1, EntityType::kGeometry, low) < CTavrinID(0x80000000u, EntityType::kGeometry, low));
  EXPECT_TRUE(CTavrinID(3, EntityType::kGeometry, low) == CTavrinID(3, EntityType::kGeometry, low));
}

TEST_F(Handles, SaveAndLoad) {
  RecordingArchive archive;
  // A handle record is the index, the document uuid as text and the type code.
  ASSERT_TRUE(second->GetID().Save(archive));
  EXPECT_EQ(archive.Values(),
            (std::vector<ArchiveValue>{ArchiveValue::Int(2), ArchiveValue::String(document->GetUuid().ToString().Wide()),
                                       ArchiveValue::Int(EntityType::kMaterial)}));

  CTavrinID loaded = first->GetID();
  // Loading over a cached handle drops it from first's referrers. The uuid is remapped to one that
  // no document has, so the loaded handle resolves to nothing.
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_FALSE(IsReferrer(first, &loaded));  // the cache was dropped
  EXPECT_EQ(loaded.GetIndex(), 2u);
  EXPECT_EQ(loaded.GetType(), EntityType::kMaterial);
  EXPECT_FALSE(loaded.GetDocumentUuid() == document->GetUuid());  // remapped
  EXPECT_EQ(loaded.GetEntity(), nullptr);

  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return second->GetID().Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinID().Load(a); }, archive));
}

// ResolveAs answers the entity only when it is of the asked class or one derived from it. A
// CTavrin3DObject counts as a CTavrinSceneNode, and an unset or stale handle answers null.
TEST_F(Handles, ResolveAsAnswersOnlyAnEntityOfTheAskedClass) {
  CTavrin3DObject* object = CTavrin3DObject::Create(document);
  const CTavrinID toMaterial = first->GetID();
  const CTavrinID toObject = object->GetID();
  EXPECT_EQ(ResolveAs<CTavrinMaterial>(toMaterial), first);
  EXPECT_EQ(ResolveAs<CTavrinSceneNode>(toMaterial), nullptr);
  EXPECT_EQ(ResolveAs<CTavrinSceneNode>(toObject), object);
  EXPECT_EQ(ResolveAs<CTavrin3DObject>(toObject), object);
  EXPECT_EQ(ResolveAs<CTavrinMaterial>(toObject), nullptr);
  EXPECT_EQ(ResolveAs<CTavrinMaterial>(CTavrinID()), nullptr);
  EXPECT_TRUE(IsSceneNode(object));
  EXPECT_FALSE(IsSceneNode(first));
  EXPECT_FALSE(IsSceneNode(nullptr));

  document->ClearDocument();  // stale handles
  EXPECT_EQ(ResolveAs<CTavrinMaterial>(toMaterial), nullptr);
  EXPECT_EQ(ResolveAs<CTavrinSceneNode>(toObject), nullptr);
}

// How the holder-hidden flags of the handles to one material decide its visibility.
TEST_F(Handles, HolderHiddenHidesAnEntityNothingVisibleHolds) {
  // Only a holder that was visible and became hidden makes the material hidden. This hiding is
  // automatic, and showing the holder again undoes it.
  CTavrinID holder = first->GetID();
  holder.SetHolderHidden(false);
  holder.SetHolderHidden(true);  // the only holder became hidden
  EXPECT_TRUE(first->IsHidden());
  EXPECT_TRUE(first->IsAutoHidden());
  holder.SetHolderHidden(false);
  EXPECT_FALSE(first->IsHidden());
  EXPECT_FALSE(first->IsAutoHidden());

  CTavrinID other = first->GetID();
  other.SetHolderHidden(false);
  holder.SetHolderHidden(true);  // one visible holder keeps it visible
  EXPECT_FALSE(first->IsHidden());

  // An explicit SetHidden wins over a visible holder.
  second->SetHidden(true);  // hidden explicitly
  CTavrinID secondHolder = second->GetID();
  secondHolder.SetHolderHidden(false);
  EXPECT_TRUE(second->IsHidden());

  // The handle has not resolved, so the flag is only stored and the handle does not join the
  // referrers.
  const CTavrinID unresolved(1, EntityType::kMaterial, document->GetUuid());
  unresolved.SetHolderHidden(false);  // stores the flag only
  EXPECT_FALSE(unresolved.IsHolderHidden());
  EXPECT_FALSE(IsReferrer(first, &unresolved));
}

// std::vector relocates elements by move only when the move cannot throw. The vector test below
// relies on that to keep each holder's referrer entry.
static_assert(std::is_nothrow_move_constructible_v<CTavrinID> && std::is_nothrow_move_assignable_v<CTavrinID>);

// A list of holders that grows and shrinks moves its handles: each stays the same holder, with its
// flag and its place among the entity's referrers.
TEST_F(Handles, HandlesInAVectorStayHoldersAcrossGrowthAndErase) {
  std::vector<CTavrinID> holders;
  // Forty push_backs force several reallocations, and each one moves every handle.
  for (int i = 0; i < 40; ++i) {  // several reallocations
    holders.push_back(first->GetID());
    holders.back().SetHolderHidden(false);
  }
  const auto allReferTo = [&](const CTavrinEntity* entity) {
    return std::all_of(holders.begin(), holders.end(),
                       [&](const CTavrinID& h) { return IsReferrer(entity, &h) && !h.IsHolderHidden(); });
  };
  EXPECT_TRUE(allReferTo(first));
  EXPECT_EQ(ReferrerCount(first), 40);

  // Erasing seven holders and then one leaves 32.
  holders.erase(holders.begin() + 3, holders.begin() + 10);  // the tail moves down
  holders.erase(holders.begin());
  EXPECT_TRUE(allReferTo(first));
  EXPECT_EQ(ReferrerCount(first), 32);

  // Hiding all holders but the last leaves the entity visible; hiding the last hides it.
  for (std::size_t i = 0; i + 1 < holders.size(); ++i) holders[i].SetHolderHidden(true);
  EXPECT_FALSE(first->IsHidden());
  holders.back().SetHolderHidden(true);
  EXPECT_TRUE(first->IsHidden());
  EXPECT_TRUE(first->IsAutoHidden());

  // A moved handle keeps its flag; the moved-from one is a fresh handle outside the referrer set.
  holders[0].SetHolderHidden(false);
  EXPECT_FALSE(first->IsHidden());
  // Moving transfers the referrer entry and the flag. The moved-from element becomes an unset,
  // hidden-held handle outside the set.
  CTavrinID moved(std::move(holders[0]));
  EXPECT_FALSE(moved.IsHolderHidden());
  EXPECT_TRUE(IsReferrer(first, &moved));
  EXPECT_FALSE(IsReferrer(first, &holders[0]));
  EXPECT_EQ(holders[0].GetIndex(), 0u);
  EXPECT_TRUE(holders[0].IsHolderHidden());
  CTavrinID assigned = second->GetID();
  // Move assignment leaves second without referrers, and first keeps 32.
  assigned = std::move(moved);
  EXPECT_FALSE(assigned.IsHolderHidden());
  EXPECT_EQ(assigned.GetEntity(), first);
  EXPECT_EQ(ReferrerCount(second), 0);
  EXPECT_EQ(ReferrerCount(first), 32);
}

// The visible holder `visible` of `first` stops or starts counting in one of these ways; then the
// other holder becomes hidden, and `first` is hidden exactly when no visible holder is left.
struct HolderChangeCase {
  // name labels the case, change acts on the visible holder, which may be replaced, and
  // expectHidden says whether first must end up auto-hidden.
  const char* name;
  void (*change)(std::unique_ptr<CTavrinID>& visible, CTavrinMaterial* second);
  bool expectHidden;
};

class HolderChange : public Testing::DocumentTestWithParam<HolderChangeCase> {};

// Once other is hidden, only the changed holder can keep first shown.
TEST_P(HolderChange, OnlyVisibleHoldersThatStillReferKeepTheEntityShown) {
  CTavrinMaterial* first = CTavrinMaterial::Create(document);
  CTavrinMaterial* second = CTavrinMaterial::Create(document);
  auto visible = std::make_unique<CTavrinID>(first->GetID());
  visible->SetHolderHidden(false);
  CTavrinID other = first->GetID();
  other.SetHolderHidden(false);

  GetParam().change(visible, second);
  other.SetHolderHidden(true);
  EXPECT_EQ(first->IsHidden(), GetParam().expectHidden);
  EXPECT_EQ(first->IsAutoHidden(), GetParam().expectHidden);
}

using Holder = std::unique_ptr<CTavrinID>;

// A copy starts hidden-held, and replacing the unique_ptr destroys the original, so first ends
// hidden. A moved handle keeps its visible flag and its entry, so first stays shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, HolderChange,
    ::testing::Values(
        HolderChangeCase{"NothingChanged", [](Holder&, CTavrinMaterial*) {}, false},
        HolderChangeCase{"HolderHidden", [](Holder& h, CTavrinMaterial*) { h->SetHolderHidden(true); }, true},
        HolderChangeCase{"HolderHiddenAndShownAgain",
                         [](Holder& h, CTavrinMaterial*) {
                           h->SetHolderHidden(true);
                           h->SetHolderHidden(false);
                         },
                         false},
        HolderChangeCase{"HolderDestroyed", [](Holder& h, CTavrinMaterial*) { h.reset(); }, true},
        HolderChangeCase{"AssignedAnotherEntity", [](Holder& h, CTavrinMaterial* s) { *h = s->GetID(); }, true},
        HolderChangeCase{"MoveAssignedAnotherEntity",
                         [](Holder& h, CTavrinMaterial* s) {
                           CTavrinID visibleToSecond = s->GetID();
                           visibleToSecond.SetHolderHidden(false);
                           *h = std::move(visibleToSecond);
                         },
                         true},
        HolderChangeCase{"LoadedOverWithAnUnsetHandle",
                         [](Holder& h, CTavrinMaterial*) {
                           RecordingArchive archive;
                           ASSERT_TRUE(CTavrinID().Save(archive));
                           ASSERT_TRUE(h->Load(archive));
                         },
                         true},
        HolderChangeCase{"MovedIntoANewHandle", [](Holder& h, CTavrinMaterial*) { h = std::make_unique<CTavrinID>(std::move(*h)); },
                         false},
        HolderChangeCase{"CopiedIntoANewHandle", [](Holder& h, CTavrinMaterial*) { h = std::make_unique<CTavrinID>(*h); }, true},
        HolderChangeCase{"ReplacedByAVisibleHandleThatResolvesLater",
                         [](Holder& h, CTavrinMaterial*) {
                           // Built from parts, so this handle has no cache until GetEntity. Its
                           // visible flag counts only from the moment it resolves.
                           auto late = std::make_unique<CTavrinID>(h->GetIndex(), h->GetType(), h->GetDocumentUuid());
                           late->SetHolderHidden(false);  // stored only
                           h = std::move(late);
                           ASSERT_NE(h->GetEntity(), nullptr);  // joins as a visible holder
                         },
                         false}),
    Testing::CaseName{});

// An ordered container is consistent when its elements are strictly increasing and each is found.
template <class Container>
::testing::AssertionResult Consistent(const Container& container) {
  // Set elements are handles themselves, while map elements are pairs whose key is first.
  const auto key = [](const auto& element) -> const CTavrinID& {
    if constexpr (std::is_same_v<std::decay_t<decltype(element)>, CTavrinID>) {
      return element;
    } else {
      return element.first;
    }
  };
  for (auto it = container.begin(); it != container.end(); ++it) {
    auto next = std::next(it);
    if (next != container.end() && !(key(*it) < key(*next))) return ::testing::AssertionFailure() << "out of order";
    // find must land on this very element, which shows the ordering still agrees after handles
    // were unset in place.
    if (container.find(key(*it)) != it) return ::testing::AssertionFailure() << "an element is not found";
  }
  return ::testing::AssertionSuccess();
}

TEST(Handle, OrderedContainersSurviveTheDeathOfTheirEntities) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinIDSet users;
  std::map<CTavrinID, int> weights;
  // Creates four materials and four geometries. Their handles and the one unresolved handle make
  // nine keys.
  for (int i = 1; i <= 4; ++i) {
    CTavrinMaterial* material = CTavrinMaterial::Create(document);
    CTavrinGeometry* geometry = CTavrinGeometry::Create(document);
    users.insert(material->GetID());
    users.insert(geometry->GetID());
    weights[material->GetID()] = i;
  }
  users.insert(CTavrinID(7, EntityType::kMaterial, document->GetUuid()));  // names nothing, so never cached

  document->ClearDocument();  // every entity dies; their handles in both containers are unset
  EXPECT_TRUE(Consistent(users));
  EXPECT_TRUE(Consistent(weights));
  EXPECT_EQ(users.size(), 9u);
  for (const CTavrinID& user : users) EXPECT_EQ(user.GetEntity(), nullptr);
  // Eight handles are unset. Only the index-7 handle, which never resolved, keeps a nonzero index,
  // yet all nine stay distinct keys.
  EXPECT_EQ(std::count_if(users.begin(), users.end(), [](const CTavrinID& h) { return h.GetIndex() != 0; }), 1);

  // The next generation at the same positions gets keys of its own, and dies in turn.
  document->RegisterPrototypes();
  // The successor at the reused position is a new key in both containers. After its own
  // destruction the set holds 10 keys and the map holds 5.
  CTavrinMaterial* successor = CTavrinMaterial::Create(document);
  EXPECT_TRUE(users.insert(successor->GetID()).second);
  EXPECT_TRUE(weights.emplace(successor->GetID(), 10).second);
  EXPECT_EQ(users.find(successor->GetID())->GetEntity(), successor);
  EXPECT_TRUE(Consistent(users));
  document->ClearDocument();
  EXPECT_TRUE(Consistent(users));
  EXPECT_TRUE(Consistent(weights));
  EXPECT_EQ(users.size(), 10u);
  EXPECT_EQ(weights.size(), 5u);

  // Unset handles can be erased like any other element.
  while (!users.empty()) users.erase(*users.begin());
}

}  // namespace
}  // namespace Tavrin
