#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tavrin::Platform {
namespace {

bool OnHugePageBoundary(const void* data) { return reinterpret_cast<std::uintptr_t>(data) % kHugePageBytes == 0; }

// A vector grown one element at a time across the large-block size keeps its values, and its large
// storage starts on a huge-page boundary while small storage comes from the plain heap.
TEST(HugePageVector, KeepsValuesAcrossTheLargeBlockSizeAndAlignsLargeStorage) {
  HugePageVector<std::uint32_t> values;
  const std::size_t count = 3 * kHugePageBytes / sizeof(std::uint32_t);
  bool sawLargeStorage = false;
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(static_cast<std::uint32_t>(i * 7));
    if (values.capacity() * sizeof(std::uint32_t) >= kHugePageBytes) {
      ASSERT_TRUE(OnHugePageBoundary(values.data())) << values.capacity();
      sawLargeStorage = true;
    }
  }
  EXPECT_TRUE(sawLargeStorage);
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(values[i], i * 7) << i;

  // Shrinking hands the large block back and takes a small one (the sanitizers check the pairing).
  values.resize(10);
  values.shrink_to_fit();
  EXPECT_EQ(values.capacity(), 10u);
  EXPECT_EQ(values[9], 63u);
}

TEST(ReserveOnHugePages, MovesTheElementsOverAndLeavesEnoughRoomAlone) {
  std::vector<std::unique_ptr<int>> values;
  for (int i = 0; i < 5; ++i) values.push_back(std::make_unique<int>(i));
  const std::size_t large = kHugePageBytes / sizeof(std::unique_ptr<int>) + 1;
  ReserveOnHugePages(values, large);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_GE(values.capacity(), large);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(*values[static_cast<std::size_t>(i)], i);

  const auto* storage = values.data();
  ReserveOnHugePages(values, 100);
  ReserveOnHugePages(values, large);
  EXPECT_EQ(values.data(), storage);
}

TEST(GrowOnHugePages, DoublesOnlyAFullVector) {
  std::vector<int> values;
  GrowOnHugePages(values);
  EXPECT_EQ(values.capacity(), 16u);
  values.assign(10, 1);
  const std::size_t capacity = values.capacity();
  GrowOnHugePages(values);
  EXPECT_EQ(values.capacity(), capacity);
  values.resize(values.capacity(), 2);
  GrowOnHugePages(values);
  EXPECT_EQ(values.capacity(), 2 * capacity);
  EXPECT_EQ(values.front(), 1);
  EXPECT_EQ(values.back(), 2);
}

}  // namespace
}  // namespace Tavrin::Platform
