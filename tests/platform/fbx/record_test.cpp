// The property list of a record: one property inline, more on the heap, in order through every
// copy, move and growth.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/fbx/record.h"

namespace Tavrin::Platform::Fbx {
namespace {

// Long enough to live on the heap, so that a property copied or moved carelessly shows.
std::string Text(std::size_t k) { return "property text number " + std::to_string(k) + " of the record"; }

PropertyList Filled(std::size_t count, std::size_t reserved) {
  PropertyList list;
  list.reserve(reserved);
  for (std::size_t k = 0; k < count; ++k) list.push_back(Property::String(Text(k)));
  return list;
}

std::vector<std::string> Texts(const PropertyList& list) {
  std::vector<std::string> texts;
  for (const Property& p : list) texts.push_back(p.AsText());
  return texts;
}

std::vector<std::string> Expected(std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < count; ++k) texts.push_back(Text(k));
  return texts;
}

struct ListCase {
  std::size_t count;
  std::size_t reserved;
};

class PropertyListKeepsOrder : public testing::TestWithParam<ListCase> {};

TEST_P(PropertyListKeepsOrder, ThroughGrowthCopiesAndMoves) {
  const auto [count, reserved] = GetParam();
  PropertyList list = Filled(count, reserved);
  ASSERT_EQ(list.size(), count);
  EXPECT_EQ(list.empty(), count == 0);
  EXPECT_EQ(Texts(list), Expected(count));
  if (count > 0) {
    EXPECT_EQ(list.at(count - 1).AsText(), Text(count - 1));
  }
  EXPECT_THROW(list.at(count), std::out_of_range);

  PropertyList copy(list);
  EXPECT_EQ(Texts(copy), Expected(count));
  EXPECT_EQ(Texts(list), Expected(count));

  PropertyList moved(std::move(copy));
  EXPECT_EQ(Texts(moved), Expected(count));
  copy.push_back(Property::Int32(7));  // a moved-from list is empty and usable
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0].AsInteger(), 7);

  // Assignments over lists of every other shape.
  for (const ListCase& target : {ListCase{0, 0}, ListCase{1, 0}, ListCase{3, 0}, ListCase{1, 4}}) {
    PropertyList assigned = Filled(target.count, target.reserved);
    assigned = list;
    EXPECT_EQ(Texts(assigned), Expected(count));
    PropertyList moveAssigned = Filled(target.count, target.reserved);
    moveAssigned = std::move(assigned);
    EXPECT_EQ(Texts(moveAssigned), Expected(count));
  }

  // Growth after the copies keeps the earlier entries.
  list.push_back(Property::String(Text(count)));
  list.reserve(count + 8);
  EXPECT_EQ(Texts(list), Expected(count + 1));
}

INSTANTIATE_TEST_SUITE_P(Shapes, PropertyListKeepsOrder,
                         testing::Values(ListCase{0, 0}, ListCase{1, 0}, ListCase{2, 0}, ListCase{5, 0},
                                         ListCase{1, 1}, ListCase{1, 3}, ListCase{3, 3}, ListCase{0, 2}));

}  // namespace
}  // namespace Tavrin::Platform::Fbx
