#include "model/core/entity_pool.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/block_pool.h"
#include "model/geometry/geometry.h"
#include "model/scene/object_3d.h"
#include "platform/address_sanitizer.h"
#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

using Pool = CTavrinEntityPool;

// Live blocks of many sizes (pooled and not) are aligned, never overlap and keep what was written
// into them while others come and go.
TEST(EntityPool, LiveBlocksAreAlignedAndKeepTheirBytes) {
  std::vector<std::pair<unsigned char*, std::size_t>> live;
  const auto check = [&](std::size_t k) {
    const auto [block, size] = live[k];
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(k + i)) << k;
  };
  for (std::size_t k = 0; k < 3000; ++k) {
    const std::size_t size = 1 + (k * 37) % (Pool::kLargestPooled + 300);
    auto* block = static_cast<unsigned char*>(Pool::Allocate(size));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<unsigned char>(live.size() + i);
    live.emplace_back(block, size);
    if (k % 3 == 2) {
      // Give back an older block; the last one takes its place in the list.
      const std::size_t gone = (k * 7) % live.size();
      check(gone);
      Pool::Release(live[gone].first, live[gone].second);
      live[gone] = live.back();
      live.pop_back();
      // The moved block's pattern was written for its old position: rewrite it for the new one.
      if (gone < live.size()) {
        for (std::size_t i = 0; i < live[gone].second; ++i) live[gone].first[i] = static_cast<unsigned char>(gone + i);
      }
    }
  }
  for (std::size_t k = 0; k < live.size(); ++k) check(k);
  for (const auto& [block, size] : live) Pool::Release(block, size);
}

// Past the chunks taken from the heap, chunks are cut from larger regions: blocks of several sizes
// taken in turns, far beyond the first chunks, still never overlap and keep their bytes.
TEST(EntityPool, BlocksBeyondTheFirstChunksNeverOverlap) {
  const std::size_t sizes[] = {48, 192, 2000};
  std::vector<std::pair<unsigned char*, std::size_t>> live;
  std::size_t bytes = 0;
  for (std::size_t k = 0; bytes < (std::size_t{24} << 20); ++k) {
    const std::size_t size = sizes[k % 3];
    auto* block = static_cast<unsigned char*>(Pool::Allocate(size));
    std::memset(block, static_cast<int>(k & 0xff), size);
    live.emplace_back(block, size);
    bytes += size;
  }
  for (std::size_t k = 0; k < live.size(); ++k) {
    const auto [block, size] = live[k];
    ASSERT_EQ(block[0], static_cast<unsigned char>(k & 0xff)) << k;
    ASSERT_EQ(block[size - 1], static_cast<unsigned char>(k & 0xff)) << k;
  }
  std::vector<std::pair<unsigned char*, std::size_t>> byAddress = live;
  std::sort(byAddress.begin(), byAddress.end());
  for (std::size_t k = 1; k < byAddress.size(); ++k) {
    ASSERT_LE(byAddress[k - 1].first + byAddress[k - 1].second, byAddress[k].first) << k;
  }
  for (const auto& [block, size] : live) Pool::Release(block, size);
}

// A slot given back serves the next request of the same rounded size; a size of another class does
// not take it.
TEST(EntityPool, GivenBackSlotsAreReusedBySize) {
  if (Platform::kAddressSanitizer) GTEST_SKIP() << "under the address sanitizer every block is the global new's";
  void* first = Pool::Allocate(264);
  Pool::Release(first, 264);
  void* other = Pool::Allocate(264 + Pool::kGranularity);
  void* again = Pool::Allocate(260);  // the same rounded size as 264
  EXPECT_EQ(again, first);
  EXPECT_NE(other, first);
  Pool::Release(again, 260);
  Pool::Release(other, 264 + Pool::kGranularity);
  Pool::Release(nullptr, 264);  // nothing
}

#if TAVRIN_ADDRESS_SANITIZER
// A destroyed entity's memory stays poisoned, so that a stale pointer is reported.
TEST(EntityPool, GivenBackMemoryIsPoisonedUnderAddressSanitizer) {
  auto* block = static_cast<char*>(Pool::Allocate(100));
  EXPECT_FALSE(__asan_address_is_poisoned(block));
  EXPECT_FALSE(__asan_address_is_poisoned(block + 99));
  EXPECT_TRUE(__asan_address_is_poisoned(block + 100));  // the rounding tail
  Pool::Release(block, 100);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
}

// Each fault is reported where a pool would have hidden it: a destroyed entity's slot would serve
// the next entity at once, a block would sit right beside the next one, and a block given back twice
// would be handed out twice.
struct SanitizerCase {
  const char* name;
  void (*fault)();
  const char* report;
};

void WriteThroughAStaleEntityAfterItsSlotIsReused() {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrin3DObject* stale = CTavrin3DObject::Create(document);
  document->ClearDocument();
  CTavrin3DObject::Create(document);
  stale->SetHidden(true);
}

void ReadAnElementOfAClearedTable() {
  CTavrinBlockPool<int> elements;
  const int& stale = elements.Emplace(7);
  elements.Clear();
  elements.Emplace(8);
  static_cast<void>(*static_cast<const volatile int*>(&stale));
}

void WriteOneBytePastABlock() {
  auto* block = static_cast<volatile char*>(Pool::Allocate(40));
  void* next = Pool::Allocate(40);
  block[40] = 1;
  Pool::Release(next, 40);
}

void GiveABlockBackTwice() {
  void* block = Pool::Allocate(40);
  Pool::Release(block, 40);
  Pool::Release(block, 40);
}

const SanitizerCase kSanitizerCases[] = {
    {"AStaleEntityWrittenAfterItsSlotIsReused", WriteThroughAStaleEntityAfterItsSlotIsReused, "heap-use-after-free"},
    {"AnElementOfAClearedTableRead", ReadAnElementOfAClearedTable, "heap-use-after-free"},
    {"OneBytePastABlockWritten", WriteOneBytePastABlock, "heap-buffer-overflow"},
    {"ABlockGivenBackTwice", GiveABlockBackTwice, "attempting double-free"},
};

class EntityPoolDeathTest : public ::testing::TestWithParam<SanitizerCase> {};

TEST_P(EntityPoolDeathTest, IsReportedByTheAddressSanitizer) {
  EXPECT_DEATH(GetParam().fault(), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(UnderAddressSanitizer, EntityPoolDeathTest, ::testing::ValuesIn(kSanitizerCases),
                         Testing::CaseName{});
#endif

// Entities made in a document and destroyed by clearing it give their memory back to the pool: a
// second round of the same entities fits in the slots of the first.
TEST(EntityPool, ClearedEntitiesServeTheNextOnes) {
  if (Platform::kAddressSanitizer) GTEST_SKIP() << "under the address sanitizer every block is the global new's";
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  for (int i = 0; i < 50; ++i) CTavrin3DObject::Create(document)->SetGeometry(CTavrinGeometry::Create(document));
  // Every entity the clear destroys, prototypes included: a class of the same rounded size shares
  // their slots.
  std::vector<const void*> first;
  for (int bit = 0; bit < EntityType::kCount; ++bit) {
    const int type = 1 << bit;
    for (unsigned i = 0; i < document->GetEntityCount(type); ++i) first.push_back(document->GetEntityOfType(type, i));
  }
  document->ClearDocument();
  std::sort(first.begin(), first.end());
  for (int i = 0; i < 50; ++i) {
    const void* object = CTavrin3DObject::Create(document);
    const void* geometry = CTavrinGeometry::Create(document);
    EXPECT_TRUE(std::binary_search(first.begin(), first.end(), object));
    EXPECT_TRUE(std::binary_search(first.begin(), first.end(), geometry));
  }
  document->ClearDocument();
}

}  // namespace
}  // namespace Tavrin
