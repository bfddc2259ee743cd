/*
 * Tests CTavrinReferrerSet, a set of CTavrinID pointers, in three ways: random inserts, erases and
 * replacements mirrored in a std::set, filling it with 100000 handles and emptying it, and MoveTo
 * into another set. Members reads the set back through ForEach, so each comparison with the
 * expected std::set also checks that no handle is visited twice.
 */
#include "model/core/referrer_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "model/core/id.h"

namespace Tavrin {
namespace {

// Collects the members through ForEach; if inserting a handle finds it already present, ForEach
// visited it twice, and that counts as a failure.
std::set<CTavrinID*> Members(const CTavrinReferrerSet& set) {
  std::set<CTavrinID*> members;
  set.ForEach([&](CTavrinID* handle) { EXPECT_TRUE(members.insert(handle).second) << "listed twice"; });
  return members;
}

// Random inserts, erases and replacements checked against std::set at every step, for pools small
// enough to stay inline and large enough to grow and shrink the table several times.
class ReferrerSetAgainstSet : public ::testing::TestWithParam<int> {};

TEST_P(ReferrerSetAgainstSet, KeepsTheSameMembers) {
  // The handles are addresses of pool elements; the vector is never resized, so those addresses
  // stay valid for the whole run.
  std::vector<CTavrinID> pool(static_cast<std::size_t>(GetParam()));
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  CTavrinReferrerSet set;
  std::set<CTavrinID*> expected;
  for (int step = 0; step < 20000; ++step) {
    CTavrinID* a = &pool[pick(random)];
    CTavrinID* b = &pool[pick(random)];
    // Insert and erase each take two of the five draws and replace takes one, so the set size
    // moves up and down instead of only growing.
    switch (random() % 5) {
      case 0:
      case 1:
        ASSERT_EQ(set.Insert(a), expected.insert(a).second);
        break;
      case 2:
      case 3:
        ASSERT_EQ(set.Erase(a), expected.erase(a) != 0);
        break;
      default: {
        // Replace must succeed only when a is present, b is absent and the two differ; for example
        // a == b is refused even when a is a member.
        const bool can = a != b && expected.count(a) != 0 && expected.count(b) == 0;
        ASSERT_EQ(set.Replace(a, b), can);
        if (can) {
          expected.erase(a);
          expected.insert(b);
        }
      }
    }
    ASSERT_EQ(set.Size(), expected.size());
    ASSERT_EQ(set.Contains(a), expected.count(a) != 0);
    // The full member comparison runs every 97 steps to keep the 20000-step loop cheap; size and
    // Contains are checked on every step.
    if (step % 97 == 0) {
      ASSERT_EQ(Members(set), expected);
    }
  }
  ASSERT_EQ(Members(set), expected);
}

INSTANTIATE_TEST_SUITE_P(PoolSizes, ReferrerSetAgainstSet, ::testing::Values(3, 6, 7, 40, 3000));

TEST(ReferrerSet, GrowsToManyMembersAndEmptiesAgain) {
  std::vector<CTavrinID> pool(100000);
  CTavrinReferrerSet set;
  for (auto& handle : pool) ASSERT_TRUE(set.Insert(&handle));
  EXPECT_FALSE(set.Insert(&pool[512]));  // present already
  EXPECT_EQ(set.Size(), pool.size());
  for (auto& handle : pool) ASSERT_TRUE(set.Contains(&handle));
  // Remove in an order unrelated to insertion, so that back-shifting meets long clusters.
  for (std::size_t i = 0; i < pool.size(); ++i) ASSERT_TRUE(set.Erase(&pool[(i * 7919) % pool.size()]));
  // 7919 shares no factor with 100000, so i * 7919 % 100000 took each index exactly once and every
  // Erase had to succeed.
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_TRUE(Members(set).empty());
  EXPECT_FALSE(set.Erase(&pool[0]));
  // A null handle is refused rather than stored.
  EXPECT_FALSE(set.Insert(nullptr));
}

TEST(ReferrerSet, MoveToLeavesTheSourceEmptyAndUsable) {
  for (int count : {2, 50}) {
    SCOPED_TRACE(count);
    std::vector<CTavrinID> pool(static_cast<std::size_t>(count));
    CTavrinReferrerSet source;
    CTavrinReferrerSet target;
    // Target already holds pool[0], which source also holds, so MoveTo must merge without
    // duplicating: target must end with exactly count members.
    ASSERT_TRUE(target.Insert(&pool[0]));
    for (auto& handle : pool) source.Insert(&handle);
    std::set<CTavrinID*> all;
    for (auto& handle : pool) all.insert(&handle);
    source.MoveTo(target);
    EXPECT_EQ(Members(target), all);
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_TRUE(Members(source).empty());
    EXPECT_EQ(target.Size(), pool.size());
    // After MoveTo the source must accept new members again, starting from a size of zero.
    EXPECT_TRUE(source.Insert(&pool[1]));
    EXPECT_EQ(source.Size(), 1u);
  }
}

}  // namespace
}  // namespace Tavrin
