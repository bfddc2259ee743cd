/*
 * Checks how CTavrinOsgPolygonsVisitor turns OpenGL primitives into triangles in a
 * CTavrinPolygonsTable, reached through drawArrays, drawElements, begin/vertex/end and
 * OpenSceneGraph's primitive sets. One table of cases gives, for each mode and vertex count, the
 * triangles as vertex numbers within the primitive; the parameterised tests map those numbers onto
 * the actual vertex numbers a call hands over. An OsgNotifyCapture keeps OpenSceneGraph's warnings
 * out of the output and lets each test check which were raised.
 */
#include "exchange/obj/osg_polygons_visitor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/geometry/polygons_table.h"
#include "tests/exchange/obj/osg_notify_capture.h"
#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

using Triangle = std::array<int, 3>;
using Triangles = std::vector<Triangle>;

// Expects every row to be a plain triangle: three corners, flag unset and both attributes zero.
Triangles TrianglesOf(const CTavrinPolygonsTable& table) {
  Triangles triangles;
  for (unsigned i = 0; i < table.GetSize(); ++i) {
    const CTavrinPolygon* polygon = table.GetPolygon(i);
    EXPECT_EQ(polygon->count, 3u);
    EXPECT_FALSE(polygon->flag);
    EXPECT_EQ(polygon->attribute1, 0);
    EXPECT_EQ(polygon->attribute2, 0);
    triangles.push_back({polygon->indices[0], polygon->indices[1], polygon->indices[2]});
  }
  return triangles;
}

// A primitive of `count` vertices in `mode` and its triangles, written as vertex numbers 0 .. count-1
// within the primitive.
struct ModeCase {
  const char* name;
  GLenum mode;
  int count;
  Triangles triangles;

  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

// In strips the second, fourth and so on triangle swaps its last two vertices, so a strip of 5
// gives {0,1,2}, {1,3,2}, {2,3,4}; quads use only complete groups of four, so 7 vertices give the
// two triangles of the first quad.
const ModeCase kModeCases[] = {
    {"PointsGiveNothing", GL_POINTS, 4, {}},
    {"LinesGiveNothing", GL_LINES, 10, {}},
    {"LineLoopGivesNothing", GL_LINE_LOOP, 3, {}},
    {"LineStripGivesNothing", GL_LINE_STRIP, 3, {}},
    {"TrianglesTakeCompleteGroupsOfThree", GL_TRIANGLES, 7, {{0, 1, 2}, {3, 4, 5}}},
    {"TwoVerticesMakeNoTriangle", GL_TRIANGLES, 2, {}},
    {"TriangleStripAlternatesItsWinding", GL_TRIANGLE_STRIP, 5, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}}},
    {"TriangleFanTurnsAboutTheFirstVertex", GL_TRIANGLE_FAN, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
    {"PolygonIsAFan", GL_POLYGON, 4, {{0, 1, 2}, {0, 2, 3}}},
    {"EightQuadVerticesGiveFourTriangles", GL_QUADS, 8, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}},
    {"SevenQuadVerticesGiveTwoTriangles", GL_QUADS, 7, {{0, 1, 2}, {0, 2, 3}}},
    {"ThreeQuadVerticesGiveNothing", GL_QUADS, 3, {}},
    {"QuadStripPairsItsVertices", GL_QUAD_STRIP, 6, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 5, 4}}},
    {"ShortQuadStripGivesNothing", GL_QUAD_STRIP, 3, {}},
    {"UnknownModeGivesNothing", 10, 6, {}},
};

// Every test of the suite runs with its own capture, so its messages start empty.
class VisitorModes : public ::testing::TestWithParam<ModeCase> {
 protected:
  Testing::OsgNotifyCapture notices_;
};

// Each vertex number i of the primitive becomes map(i) in the expected triangles.
template <class Map>
Triangles Mapped(const Triangles& triangles, Map map) {
  Triangles mapped;
  for (const Triangle& t : triangles) mapped.push_back({map(t[0]), map(t[1]), map(t[2])});
  return mapped;
}

// With first = 100, the case's triangle {0,1,2} is expected as {100,101,102}.
TEST_P(VisitorModes, DrawArraysNumbersVerticesFromFirst) {
  const ModeCase& c = GetParam();
  CTavrinPolygonsTable table;
  CTavrinOsgPolygonsVisitor visitor(&table);
  visitor.drawArrays(c.mode, 100, c.count);
  EXPECT_EQ(TrianglesOf(table), Mapped(c.triangles, [](int i) { return 100 + i; }));

  // Only a mode it cannot handle is reported, once per call.
  if (c.mode > GL_POLYGON) {
    ASSERT_EQ(notices_.Messages().size(), 1u);
    EXPECT_EQ(notices_.Messages()[0].first, osg::WARN);
    EXPECT_EQ(notices_.Messages()[0].second, "CTavrinOsgNodeVisitor :: can't handle mode 10\n");
  } else {
    EXPECT_TRUE(notices_.Messages().empty());
  }
}

// Byte indices count down from 250, short indices lie above 32767 and int indices above 65535,
// stepping by 7, so an index read at the wrong width or with its sign extended would show up as a
// wrong corner.
TEST_P(VisitorModes, DrawElementsTakesVerticesFromEveryIndexWidth) {
  const ModeCase& c = GetParam();
  std::vector<GLubyte> bytes;
  std::vector<GLushort> shorts;
  std::vector<GLuint> ints;
  for (int i = 0; i < c.count; ++i) {
    bytes.push_back(static_cast<GLubyte>(250 - i));
    shorts.push_back(static_cast<GLushort>(60000 + i));
    ints.push_back(static_cast<GLuint>(1000000 + 7 * i));
  }
  CTavrinPolygonsTable byteTable, shortTable, intTable;
  CTavrinOsgPolygonsVisitor(&byteTable).drawElements(c.mode, c.count, bytes.data());
  CTavrinOsgPolygonsVisitor(&shortTable).drawElements(c.mode, c.count, shorts.data());
  CTavrinOsgPolygonsVisitor(&intTable).drawElements(c.mode, c.count, ints.data());
  EXPECT_EQ(TrianglesOf(byteTable), Mapped(c.triangles, [](int i) { return 250 - i; }));
  EXPECT_EQ(TrianglesOf(shortTable), Mapped(c.triangles, [](int i) { return 60000 + i; }));
  EXPECT_EQ(TrianglesOf(intTable), Mapped(c.triangles, [](int i) { return 1000000 + 7 * i; }));
  // Unlike drawArrays, drawElements is expected to warn about no mode, not even the unknown one.
  EXPECT_TRUE(notices_.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryMode, VisitorModes, ::testing::ValuesIn(kModeCases),
                         Testing::CaseName{});

// A null table, null index pointer, zero count or negative count must each add nothing and raise
// no warning.
TEST(OsgPolygonsVisitor, DrawsNothingWithoutSinkIndicesOrVertices) {
  Testing::OsgNotifyCapture notices;
  const GLuint indices[] = {0, 1, 2};
  CTavrinOsgPolygonsVisitor discarding(nullptr);
  discarding.drawArrays(GL_TRIANGLES, 0, 3);
  discarding.drawElements(GL_TRIANGLES, 3, indices);

  CTavrinPolygonsTable table;
  CTavrinOsgPolygonsVisitor visitor(&table);
  visitor.drawElements(GL_TRIANGLES, 3, static_cast<const GLuint*>(nullptr));
  visitor.drawElements(GL_TRIANGLES, 0, indices);
  visitor.drawElements(GL_TRIANGLES, -3, indices);
  visitor.drawArrays(GL_TRIANGLES, 0, -3);
  EXPECT_EQ(table.GetSize(), 0u);
  EXPECT_TRUE(notices.Messages().empty());
}

// What OpenSceneGraph's primitive sets hand over when they accept the visitor.
TEST(OsgPolygonsVisitor, TakesEveryKindOfPrimitiveSet) {
  // The expected list follows the order of the sets: DrawArrays from 3 gives {3,4,5}, the byte
  // strip two triangles, the quad two, the fan turns about 9, and DrawArrayLengths numbers from 10
  // so its polygons of 3 and 4 cover 10..12 and 13..16.
  osg::ref_ptr<osg::DrawArrays> arrays = new osg::DrawArrays(GL_TRIANGLES, 3, 3);
  const GLubyte strip[] = {0, 1, 2, 3};
  osg::ref_ptr<osg::DrawElementsUByte> bytes = new osg::DrawElementsUByte(GL_TRIANGLE_STRIP, 4, strip);
  const GLushort quad[] = {4, 5, 6, 7};
  osg::ref_ptr<osg::DrawElementsUShort> shorts = new osg::DrawElementsUShort(GL_QUADS, 4, quad);
  const GLuint fan[] = {9, 8, 7, 6};
  osg::ref_ptr<osg::DrawElementsUInt> ints = new osg::DrawElementsUInt(GL_TRIANGLE_FAN, 4, fan);
  osg::ref_ptr<osg::DrawArrayLengths> lengths = new osg::DrawArrayLengths(GL_POLYGON, 10);
  lengths->push_back(3);
  lengths->push_back(4);

  CTavrinPolygonsTable table;
  CTavrinOsgPolygonsVisitor visitor(&table);
  const std::vector<osg::PrimitiveSet*> sets = {arrays.get(), bytes.get(), shorts.get(), ints.get(), lengths.get()};
  for (osg::PrimitiveSet* set : sets) set->accept(visitor);
  EXPECT_EQ(TrianglesOf(table), (Triangles{{3, 4, 5},
                                           {0, 1, 2}, {1, 3, 2},
                                           {4, 5, 6}, {4, 6, 7},
                                           {9, 8, 7}, {9, 7, 6},
                                           {10, 11, 12}, {13, 14, 15}, {13, 15, 16}}));
}

TEST(OsgPolygonsVisitor, BeginVertexEndDrawsTheCollectedPrimitive) {
  CTavrinPolygonsTable table;
  CTavrinOsgPolygonsVisitor visitor(&table);
  // An end before any begin must not draw or fail.
  visitor.end();  // nothing begun, nothing collected
  visitor.begin(GL_TRIANGLES);
  visitor.vertex(1);
  // A second begin throws away vertex 1 of the unfinished GL_TRIANGLES, which alone could make no
  // triangle anyway; only the fan 7..10 is drawn.
  visitor.begin(GL_TRIANGLE_FAN);  // starts afresh
  for (unsigned int index : {7u, 8u, 9u, 10u}) visitor.vertex(index);
  visitor.end();
  EXPECT_EQ(TrianglesOf(table), (Triangles{{7, 8, 9}, {7, 9, 10}}));
}

}  // namespace
}  // namespace Tavrin
