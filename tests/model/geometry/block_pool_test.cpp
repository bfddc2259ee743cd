#include "model/geometry/block_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

// Counts the live instances, so that a test sees every element destroyed exactly once.
struct Counted {
  explicit Counted(std::size_t aValue) : value(aValue) { ++live; }
  Counted(const Counted& other) : value(other.value) { ++live; }
  ~Counted() { --live; }
  std::size_t value;
  static inline int live = 0;
};

struct PoolCase {
  const char* name;
  std::size_t reserved;  // 0: no Reserve before the appends
  std::size_t count;
};

class BlockPoolTest : public ::testing::TestWithParam<PoolCase> {};

// Every element keeps its address and value while later ones are appended across many blocks, and
// the pool never holds twice what it needs (plus the smallest first block).
TEST_P(BlockPoolTest, ElementsKeepTheirAddressesAndValuesAcrossGrowth) {
  const PoolCase& c = GetParam();
  {
    CTavrinBlockPool<Counted> pool;
    if (c.reserved) pool.Reserve(c.reserved);
    std::vector<const Counted*> addresses;
    for (std::size_t i = 0; i < c.count; ++i) addresses.push_back(&pool.Emplace(i));
    ASSERT_EQ(pool.Size(), c.count);
    EXPECT_LE(pool.Capacity(), 2 * std::max(c.count, c.reserved) + CTavrinBlockPool<Counted>::kSmallestFirstBlock);
    for (std::size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(&pool[i], addresses[i]) << i;
      ASSERT_EQ(pool[i].value, i);
    }
    EXPECT_EQ(Counted::live, static_cast<int>(c.count));
    // ForEach visits the same elements, in order, block after block.
    std::vector<const Counted*> visited;
    std::as_const(pool).ForEach([&](const Counted& element) { visited.push_back(&element); });
    EXPECT_EQ(visited, addresses);
    std::size_t next = 0;
    pool.ForEach([&](Counted& element) { element.value = next++; });
    EXPECT_EQ(next, c.count);
    if (c.count > 0) {
      pool.RemoveLast();
      EXPECT_EQ(Counted::live, static_cast<int>(c.count) - 1);
      // The slot freed is reused at the same address.
      EXPECT_EQ(&pool.Emplace(7), addresses.back());
    }
  }
  EXPECT_EQ(Counted::live, 0);
}

INSTANTIATE_TEST_SUITE_P(BlockPool, BlockPoolTest,
                         ::testing::Values(PoolCase{"Empty", 0, 0}, PoolCase{"WithinTheFirstBlock", 0, 3},
                                           PoolCase{"ManyBlocks", 0, 5000}, PoolCase{"ReservedExactly", 1000, 1000},
                                           PoolCase{"ReservedThenOutgrown", 3, 777},
                                           PoolCase{"ReservedThenOutgrownByOne", 1000, 1001},
                                           PoolCase{"ReservedMoreThanUsed", 4096, 10}),
                         Testing::CaseName{});

// Reserving for appending makes room like Reserve, across blocks already there and new ones: the
// elements stay where and what they were, and the appends up to the count need no further block.
TEST(BlockPool, ReservingForAppendingMakesRoomLikeReserve) {
  CTavrinBlockPool<Counted> pool;
  pool.ReserveForAppending(100);
  EXPECT_EQ(pool.Capacity(), 100u);
  std::vector<const Counted*> addresses;
  for (std::size_t i = 0; i < 777; ++i) addresses.push_back(&pool.Emplace(i));
  pool.ReserveForAppending(5000);
  const std::size_t capacity = pool.Capacity();
  EXPECT_GE(capacity, 5000u);
  for (std::size_t i = 777; i < 5000; ++i) addresses.push_back(&pool.Emplace(i));
  EXPECT_EQ(pool.Capacity(), capacity);
  for (std::size_t i = 0; i < 5000; ++i) {
    ASSERT_EQ(&pool[i], addresses[i]) << i;
    ASSERT_EQ(pool[i].value, i);
  }
  pool.ReserveForAppending(10);  // below the size: nothing to do
  EXPECT_EQ(pool.Capacity(), capacity);
}

TEST(BlockPool, ClearDestroysEveryElementAndTheBlocksStartAfresh) {
  CTavrinBlockPool<Counted> pool;
  for (std::size_t i = 0; i < 100; ++i) pool.Emplace(i);
  pool.Clear();
  EXPECT_EQ(Counted::live, 0);
  EXPECT_EQ(pool.Size(), 0u);
  EXPECT_EQ(pool.Capacity(), 0u);
  pool.Reserve(50);
  EXPECT_EQ(pool.Capacity(), 50u);  // a known size takes no slack
  for (std::size_t i = 0; i < 60; ++i) pool.Emplace(i + 1);
  EXPECT_EQ(pool[59].value, 60u);
  pool.RemoveLast();
  pool.RemoveLast();
  EXPECT_EQ(pool.Size(), 58u);
  pool.Clear();
  pool.RemoveLast();  // nothing on an empty pool
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace Tavrin
