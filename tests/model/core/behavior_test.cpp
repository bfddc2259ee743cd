/*
 * Checks how a set of reference-counted behaviours is written to and read from an archive through
 * SaveBehaviours, LoadBehaviours and ReleaseBehaviours. A recording archive captures or replays
 * the values so that each test can compare them. The registry's read revision decides which record
 * layout LoadBehaviours expects. Each Spin adjusts a shared live counter, so a test can see
 * exactly when the last reference to a behaviour deletes it.
 */
#include "model/core/behavior.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/core/document_registry.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;
namespace MT = MemberType;

// A behaviour that writes an Int and a Double; it can be made to fail its Save.
class Spin : public CTavrinBehavior {
 public:
  // The live counter goes up here and down in the destructor, so it holds the number of Spin
  // objects still alive.
  explicit Spin(int* alive, bool failSave = false) : alive_(alive), failSave_(failSave) { ++*alive_; }
  ~Spin() override { --*alive_; }
  int GetTypeId() override { return 42; }
  bool Save(CTavrinArchiveBase& archive) override {
    // With failSave set, the short-circuit returns false before anything is written.
    return !failSave_ && archive.WriteInt(7) && archive.WriteDouble(2.5);
  }
  bool Load(CTavrinArchiveBase& archive) override {
    int i = 0;
    double d = 0;
    // Reads back the same Int and Double that Save writes and throws the values away; only the
    // success of the reads counts.
    return archive.ReadInt(i) && archive.ReadDouble(d);
  }

 private:
  int* alive_;
  bool failSave_;
};

// Sets the read revision for one test and restores 0.
struct ReadRevision {
  // Restoring 0 in the destructor resets the revision even when an ASSERT leaves the test body
  // early.
  explicit ReadRevision(int revision) { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(revision); }
  ~ReadRevision() { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0); }
};

// One Spin behaviour in a set that holds its reference; the set is emptied at the end.
class Behaviours : public ::testing::Test {
 protected:
  Behaviours() {
    spin = new Spin(&alive);
    set.insert(CTavrinRef<CTavrinBehavior>(spin));
  }
  // Drops the set's references, so a Spin that nothing else holds brings alive back down.
  ~Behaviours() override { ReleaseBehaviours(set); }

  // The record for the single Spin: a count of 1, type id 42, a false flag, two members described
  // as Int then Double, and then Save's values 7 and 2.5.
  const std::vector<ArchiveValue> kOneSpinRecord = {
      ArchiveValue::Int(1),  ArchiveValue::Int(42),  ArchiveValue::Bool(false), ArchiveValue::Int(2),
      ArchiveValue::Int(MT::kInt), ArchiveValue::Int(MT::kDouble), ArchiveValue::Int(7), ArchiveValue::Double(2.5)};

  int alive = 0;
  Spin* spin = nullptr;
  CTavrinBehaviorSet set;
};

TEST_F(Behaviours, SaveWritesTypeIdDescriptionAndRecordSkippingNulls) {
  // The null entry shows that it adds nothing to the count; the record still starts with 1.
  set.insert(nullptr);
  RecordingArchive archive;
  ASSERT_TRUE(SaveBehaviours(set, archive));
  EXPECT_EQ(archive.Values(), kOneSpinRecord);

  RecordingArchive empty;
  ASSERT_TRUE(SaveBehaviours(CTavrinBehaviorSet(), empty));
  EXPECT_EQ(empty.Values(), std::vector<ArchiveValue>{ArchiveValue::Int(0)});
  // Removes the null entry again, so teardown releases only real behaviours.
  set.erase(nullptr);
}

TEST_F(Behaviours, SaveFailsWhenTheBehaviourCannotBeDescribed) {
  set.insert(CTavrinRef<CTavrinBehavior>(new Spin(&alive, true)));
  RecordingArchive archive;
  // A single behaviour that fails its Save makes the whole set fail.
  EXPECT_FALSE(SaveBehaviours(set, archive));
}

TEST_F(Behaviours, ACopiedSetHoldsItsOwnReferences) {
  auto copy = std::make_unique<CTavrinBehaviorSet>(set);
  // Copying the set adds one reference per element: one for the fixture's set and one for the
  // copy.
  EXPECT_EQ(spin->GetReferenceCount(), 2);
  ReleaseBehaviours(set);
  // The copy's reference keeps the Spin alive after the original set lets go of it.
  ASSERT_EQ(alive, 1);
  EXPECT_EQ(copy->begin()->Get(), spin);
  EXPECT_EQ(spin->GetReferenceCount(), 1);
  copy.reset();
  EXPECT_EQ(alive, 0);
}

TEST_F(Behaviours, LoadSkipsUnknownBehavioursOverTheirDescription) {
  // From this revision on, the described member kinds let the loader step over a type id it cannot
  // create: Int 7 and Double 2.5 are read and discarded.
  ReadRevision revision(10030);
  RecordingArchive archive(kOneSpinRecord);
  EXPECT_TRUE(LoadBehaviours(set, archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(alive, 0);  // the set's former behaviour was released
}

TEST_F(Behaviours, LoadOfAnOldRecordWithABehaviourFails) {
  // Before that revision the record has no description, so an unknown behaviour cannot be skipped.
  // The load stops after three values: the count, 42 and the following Int.
  ReadRevision revision(10029);
  RecordingArchive archive(
      {ArchiveValue::Int(1), ArchiveValue::Int(42), ArchiveValue::Int(0), ArchiveValue::Int(7), ArchiveValue::Double(2.5)});
  EXPECT_FALSE(LoadBehaviours(set, archive));
  EXPECT_EQ(archive.ReadPosition(), 3u);
}

TEST_F(Behaviours, SaveAndLoadStopAtTheFirstFailedOperation) {
  // The save half needs no input; the load half replays the one-Spin record at the current
  // revision.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& archive) { return SaveBehaviours(set, archive); }));
  ReadRevision revision(10041);
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& archive) {
        CTavrinBehaviorSet loaded;
        return LoadBehaviours(loaded, archive);
      },
      RecordingArchive(kOneSpinRecord)));
}

}  // namespace
}  // namespace Tavrin
