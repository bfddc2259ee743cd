// Blocks large enough to ask for huge pages: the advice must leave the elements, their addresses and
// the pool's clearing as they are for smaller blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/geometry/block_pool.h"
#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

struct LargePoolCase {
  const char* name;
  std::size_t reserved;  // 0: no Reserve before the appends
  std::size_t count;
};

class LargeBlockPool : public ::testing::TestWithParam<LargePoolCase> {};

TEST_P(LargeBlockPool, KeepsAddressesAndValuesAndStartsAfreshAfterClear) {
  const LargePoolCase& c = GetParam();
  using Pool = CTavrinBlockPool<std::uint64_t>;
  ASSERT_GE(std::max(c.count, c.reserved) * sizeof(std::uint64_t), 2 * Pool::kLargeBlockBytes);
  Pool pool;
  for (int round = 0; round < 2; ++round) {
    if (c.reserved) pool.Reserve(c.reserved);
    std::vector<const std::uint64_t*> addresses;
    addresses.reserve(c.count);
    for (std::size_t i = 0; i < c.count; ++i) addresses.push_back(&pool.Emplace(i * 3 + round));
    ASSERT_EQ(pool.Size(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(&pool[i], addresses[i]) << i;
      ASSERT_EQ(pool[i], i * 3 + round) << i;
    }
    pool.Clear();
    EXPECT_EQ(pool.Capacity(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(BlockPool, LargeBlockPool,
                         ::testing::Values(LargePoolCase{"GrownPastTheLargeBlockSize", 0, 1'500'000},
                                           LargePoolCase{"ReservedInOneLargeBlock", 1 << 20, 1 << 20},
                                           LargePoolCase{"ReservedLargeUsedLittle", 1 << 20, 100}),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
