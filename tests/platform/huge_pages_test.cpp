#include "platform/huge_pages.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/address_sanitizer.h"
#include "tests/support/case_name.h"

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

// Fresh anonymous pages on small pages only, unmapped at the end.
class FreshPages {
 public:
  explicit FreshPages(std::size_t count) : bytes_(count * kPage) {
    void* data = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    data_ = data == MAP_FAILED ? nullptr : static_cast<unsigned char*>(data);
    if (data_ != nullptr) ::madvise(data_, bytes_, MADV_NOHUGEPAGE);
  }
  ~FreshPages() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
  }
  FreshPages(const FreshPages&) = delete;
  FreshPages& operator=(const FreshPages&) = delete;

  unsigned char* Data() const { return data_; }
  // Which pages are resident, one flag a page.
  std::vector<bool> Resident() const {
    std::vector<unsigned char> flags(bytes_ / kPage);
    if (::mincore(data_, bytes_, flags.data()) != 0) return {};
    std::vector<bool> resident;
    for (unsigned char flag : flags) resident.push_back((flag & 1) != 0);
    return resident;
  }

  static constexpr std::size_t kPage = 4096;

 private:
  std::size_t bytes_;
  unsigned char* data_ = nullptr;
};

// The whole pages inside the range are mapped before anything is written to them, the pages the
// range only shares with its neighbours are not, and what the range held stays; a range of a few
// pages is left to fault as usual.
TEST(PrefaultForWriting, MapsTheWholePagesInsideTheRangeAndKeepsTheirContents) {
  if (::sysconf(_SC_PAGESIZE) != static_cast<long>(FreshPages::kPage)) GTEST_SKIP() << "pages are not 4 KiB";
  FreshPages pages(16);
  ASSERT_NE(pages.Data(), nullptr);
  {
    FreshPages probe(1);
    if (::madvise(probe.Data(), FreshPages::kPage, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
      GTEST_SKIP() << "the kernel cannot populate a range (before 5.14)";
    }
  }
  pages.Data()[5 * FreshPages::kPage + 7] = 42;

  // From 100 bytes into page 1 to 100 bytes into page 12: pages 2 to 11 lie wholly inside.
  PrefaultForWriting(pages.Data() + FreshPages::kPage + 100, 11 * FreshPages::kPage);
  const std::vector<bool> resident = pages.Resident();
  ASSERT_EQ(resident.size(), 16u);
  for (std::size_t page = 0; page < 16; ++page) {
    EXPECT_EQ(resident[page], page >= 2 && page <= 11) << "page " << page;
  }
  EXPECT_EQ(pages.Data()[5 * FreshPages::kPage + 7], 42);

  FreshPages few(8);
  ASSERT_NE(few.Data(), nullptr);
  PrefaultForWriting(few.Data(), 3 * FreshPages::kPage);
  for (bool page : few.Resident()) EXPECT_FALSE(page);
}

// Whether the mapping that holds `address` is advised for huge pages ("hg" among its VmFlags).
bool AdvisedForHugePages(const void* address) {
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    std::uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
      inside = from <= wanted && wanted < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      std::istringstream flags(line.substr(8));
      for (std::string flag; flags >> flag;) {
        if (flag == "hg") return true;
      }
      return false;
    }
  }
  return false;
}

// The checks of a heap put on huge pages, numbered: answers 0 when every one held, else the number
// of the first that failed. Run in a process of its own, whose heap the call changes for good.
int HeapChecks() {
  if (HeapIsOnHugePages() || !PutHeapOnHugePages(0) || !HeapIsOnHugePages()) return 1;
  if (PutHeapOnHugePages(0)) return 2;  // once is enough
  // Small blocks that malloc takes from the heap's new step lie on advised memory.
  std::vector<char*> blocks;
  for (int i = 0; i < 4096; ++i) blocks.push_back(static_cast<char*>(std::malloc(2000)));
  if (!AdvisedForHugePages(blocks.back())) return 3;
  // So does a medium block, one that malloc would otherwise map on its own.
  void* volatile medium = std::malloc(512 << 10);
  if (!AdvisedForHugePages(medium)) return 4;
  // Growth beyond the step is advised by the next AdviseHeapGrowth. (The heap is grown by hand; the
  // process ends before malloc would meet the foreign growth.)
  char* const end = static_cast<char*>(::sbrk(0));
  if (::sbrk(static_cast<std::intptr_t>(3 * kHugePageBytes)) == reinterpret_cast<void*>(-1)) return 5;
  char* const inside = end + 2 * kHugePageBytes;
  if (AdvisedForHugePages(inside)) return 6;
  AdviseHeapGrowth();
  if (!AdvisedForHugePages(inside)) return 7;
  return 0;
}

// The heap goes on huge pages once, with its first step and its later growth advised; the malloc
// that blocks come from stays usable throughout.
TEST(PutHeapOnHugePages, AdvisesTheHeapAndItsGrowth) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator has no brk heap";
  if (!HugePagesOnRequest()) GTEST_SKIP() << "no transparent huge pages on request here";
  // A fresh process, as at the start of a program: the checks ask where new blocks land, and in
  // this one earlier tests have left free blocks behind in the heap.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(::_exit(HeapChecks()), ::testing::ExitedWithCode(0), "");
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A work of `expectedBytes` and the bounds of the heap's first growth and of a later one.
struct HeapStepCase {
  const char* name;
  std::size_t expectedBytes;
  std::size_t leastFirst, mostFirst;
  std::size_t leastLater, mostLater;
};

const HeapStepCase kHeapStepCases[] = {
    {"AFewKilobytesTakeTheSmallestStep", 4096, 64 * kMiB, 128 * kMiB, 64 * kMiB, 128 * kMiB},
    {"ThreeHundredMebibytesTakeThatMuch", 300 * kMiB, 300 * kMiB, 364 * kMiB, 300 * kMiB, 364 * kMiB},
    {"GigabytesTakeThatMuchAtOnceAndOneGibibyteAtMostLater", 1536 * kMiB, 1536 * kMiB, 1600 * kMiB, 1024 * kMiB,
     1088 * kMiB},
};

// Numbered like HeapChecks: the heap grows by the case's first step when it goes on huge pages, and
// by a later step once its top is used up.
int HeapStepChecks(const HeapStepCase& c) {
  char* const before = static_cast<char*>(::sbrk(0));
  if (!PutHeapOnHugePages(c.expectedBytes)) return 1;
  char* const first = static_cast<char*>(::sbrk(0));
  const auto grown = static_cast<std::size_t>(first - before);
  if (grown < c.leastFirst || grown > c.mostFirst) return 2;
  // A block of nearly all the free room at the top takes it (touching only its first page), and a
  // medium block after it can only come from a grown heap.
  void* volatile top = std::malloc(::mallinfo2().keepcost - 64 * 1024);
  void* volatile medium = std::malloc(512 << 10);
  if (top == nullptr || medium == nullptr) return 3;
  const auto grownAgain = static_cast<std::size_t>(static_cast<char*>(::sbrk(0)) - first);
  if (grownAgain < c.leastLater || grownAgain > c.mostLater) return 4;
  return 0;
}

class HeapStep : public ::testing::TestWithParam<HeapStepCase> {};

// The first step is sized to the work: a small conversion holds little address space (and commit
// charge), a large one all it expects to take, beyond what malloc adds to a later growth.
TEST_P(HeapStep, IsSizedToTheWork) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator has no brk heap";
  if (!HugePagesOnRequest()) GTEST_SKIP() << "no transparent huge pages on request here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(::_exit(HeapStepChecks(GetParam())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(PutHeapOnHugePages, HeapStep, ::testing::ValuesIn(kHeapStepCases), Testing::CaseName{});

// A limit on the process's memory and the field of /proc/self/statm that counts against it.
struct MemoryLimitCase {
  const char* name;
  int resource;
  int statmField;  // 0: total size, 5: data and stack
};

const MemoryLimitCase kMemoryLimitCases[] = {
    {"AddressSpace", RLIMIT_AS, 0},
    {"Data", RLIMIT_DATA, 5},
};

constexpr std::size_t kLimitRoom = 640 * kMiB;

// Numbered like HeapChecks: with the limit `kLimitRoom` above what the process holds, a work that
// expects gigabytes still gets its heap on huge pages, in a step that leaves most of the room, so that
// a large mapping of its own and many blocks after it still fit.
int MemoryLimitChecks(const MemoryLimitCase& c) {
  std::ifstream statm("/proc/self/statm");
  std::size_t fields[6] = {};
  for (std::size_t& field : fields) {
    if (!(statm >> field)) return 10;
  }
  const std::size_t used = fields[c.statmField] * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  rlimit limit{};
  if (::getrlimit(c.resource, &limit) != 0) return 11;
  limit.rlim_cur = static_cast<rlim_t>(used + kLimitRoom);
  if (::setrlimit(c.resource, &limit) != 0) return 12;

  char* const before = static_cast<char*>(::sbrk(0));
  if (!PutHeapOnHugePages(std::size_t{8} << 30)) return 1;
  if (static_cast<std::size_t>(static_cast<char*>(::sbrk(0)) - before) > kLimitRoom / 4 + 4 * kMiB) return 2;
  void* mapping = ::mmap(nullptr, kLimitRoom / 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return 3;
  ::munmap(mapping, kLimitRoom / 2);
  // Blocks of half the room, small and large, as plain malloc calls, with the pool's calls between.
  for (std::size_t taken = 0; taken < kLimitRoom / 2;) {
    const std::size_t bytes = taken % (8 * kMiB) == 0 ? 3 * kMiB : 64 * 1024;
    if (std::malloc(bytes) == nullptr) return 4;
    AdviseHeapGrowth();
    taken += bytes;
  }
  return 0;
}

class MemoryLimit : public ::testing::TestWithParam<MemoryLimitCase> {};

TEST_P(MemoryLimit, LeavesRoomForTheWork) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's allocator has no brk heap";
  if (!HugePagesOnRequest()) GTEST_SKIP() << "no transparent huge pages on request here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(::_exit(MemoryLimitChecks(GetParam())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(PutHeapOnHugePages, MemoryLimit, ::testing::ValuesIn(kMemoryLimitCases),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Platform
