#include "model/core/ref.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "model/core/behavior.h"
#include "model/core/data_members_manager.h"
#include "model/geometry/geometry.h"
#include "model/materials/material.h"
#include "model/scene/scene_node.h"

namespace Tavrin {
namespace {

// Entities belong to their document's lists: no count operation compiles for them, while shared
// objects keep theirs.
template <class T>
concept Releasable = requires(T* holder) { CTavrinReferenced::ReleaseReference(holder); };
static_assert(!CountedByReference<CTavrinEntity> && !CountedByReference<CTavrinGeometry> &&
              !CountedByReference<CTavrinMaterial>);
static_assert(!Releasable<CTavrinEntity> && !Releasable<CTavrinSceneNode> && !Releasable<CTavrinMaterial>);
static_assert(CountedByReference<CTavrinBehavior> && CountedByReference<CTavrinDataMembersManager>);
static_assert(Releasable<CTavrinBehavior> && Releasable<CTavrinDataMembersManager>);
static_assert(std::is_nothrow_move_constructible_v<CTavrinRef<CTavrinBehavior>> &&
              std::is_nothrow_move_assignable_v<CTavrinRef<CTavrinBehavior>>);

class Counted : public CTavrinReferenced {
 public:
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }

 private:
  int* alive_;
};

class DerivedCounted : public Counted {
 public:
  using Counted::Counted;
};

TEST(CTavrinRef, HoldersShareOneObjectUntilTheLastLetsGo) {
  int alive = 0;
  auto* object = new Counted(&alive);
  {
    CTavrinRef<Counted> first(object);
    EXPECT_EQ(object->GetReferenceCount(), 1);
    CTavrinRef<Counted> copy(first);
    CTavrinRef<Counted> assigned;
    assigned = copy;
    EXPECT_EQ(object->GetReferenceCount(), 3);

    CTavrinRef<Counted> moved(std::move(copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved.Get(), object);
    assigned = std::move(moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(object->GetReferenceCount(), 2);

    first.Reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(object->GetReferenceCount(), 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(CTavrinRef, RepointingAtTheHeldObjectKeepsIt) {
  int alive = 0;
  CTavrinRef<Counted> only(new Counted(&alive));
  Counted* const object = only.Get();

  // Each of these would delete the object if the old reference were given back first.
  only.Reset(object);
  const CTavrinRef<Counted>& self = only;
  only = self;
  only = std::move(only);
  EXPECT_EQ(only.Get(), object);
  EXPECT_EQ(object->GetReferenceCount(), 1);
  EXPECT_EQ(alive, 1);

  only = nullptr;
  EXPECT_EQ(alive, 0);
}

TEST(CTavrinRef, ReplacingTheTargetMovesTheReference) {
  int alive = 0;
  CTavrinRef<Counted> holder(new Counted(&alive));
  CTavrinRef<DerivedCounted> other(new DerivedCounted(&alive));
  holder = other;  // through the base class
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(holder.Get(), other.Get());
  EXPECT_EQ(other->GetReferenceCount(), 2);
  EXPECT_TRUE(holder == CTavrinRef<Counted>(other));
}

TEST(CTavrinReferencedDeathTest, ReleasingAnObjectNobodyHoldsIsAsserted) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int alive = 0;
  // On the heap: a build without asserts runs the release itself, and must not see a stack object
  // handed to a release that could delete it.
  const std::unique_ptr<Counted> unheld(new Counted(&alive));
  Counted* holder = unheld.get();
  EXPECT_DEBUG_DEATH(CTavrinReferenced::ReleaseReference(holder), "ReleaseReference without a reference");
  EXPECT_EQ(holder, unheld.get());
}

}  // namespace
}  // namespace Tavrin
