/*
 * Tests the basic tables that store their elements in an OpenSceneGraph array (Vec3Array for
 * vertices, Vec2Array for texture coordinates). The tests cover creation and reference counting,
 * float storage, the shared element returned by Get, how each table kind clones, and Save/Load. A
 * final test checks that entity tables own the backing tables installed under them, and free those
 * tables and their array references when replaced. Reference counts are read straight from the
 * arrays to show who holds them.
 */
#include "model/geometry/osg_basic_table.h"

#include <gtest/gtest.h>

#include "model/core/document.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// Both tables come from Create over a fresh array; `array` keeps a reference of its own.
struct VerticesOverArray {
  // Members initialize in declaration order, so `array` exists before `table` is created over it.
  // They are destroyed in reverse order, so the table goes first.
  osg::ref_ptr<osg::Vec3Array> array = new osg::Vec3Array;
  std::unique_ptr<CTavrinOsgBasicVerticesTable> table = CTavrinOsgBasicVerticesTable::Create(array.get());
};

struct CoordinatesOverArray {
  osg::ref_ptr<osg::Vec2Array> array = new osg::Vec2Array;
  std::unique_ptr<CTavrinOsgBasicTextureCoordinatesTable> table =
      CTavrinOsgBasicTextureCoordinatesTable::Create(array.get());
};

// Create refuses a null array. The count of 2 is the test's ref_ptr plus the table, and resetting
// the table drops it back to 1.
TEST(OsgBasicTable, CreateReferencesTheArrayAndRefusesNull) {
  EXPECT_FALSE(CTavrinOsgBasicVerticesTable::Create(nullptr));
  EXPECT_FALSE(CTavrinOsgBasicTextureCoordinatesTable::Create(nullptr));

  osg::ref_ptr<osg::Vec3Array> array = new osg::Vec3Array;
  auto table = CTavrinOsgBasicVerticesTable::Create(array.get());
  EXPECT_EQ(array->referenceCount(), 2);
  EXPECT_EQ(table->GetArray(), array.get());
  table.reset();
  EXPECT_EQ(array->referenceCount(), 1);
}

// Add returns the new element's position. A null element still appends, as zeros.
TEST(OsgBasicTable, ElementsAreStoredAsFloatsInTheArray) {
  VerticesOverArray vertices;
  EXPECT_EQ(vertices.table->Add(new CTavrin3DVertex(0.1, 0.2, 0.3)), 0);
  // The heap elements passed in are not freed anywhere in the test, which leaves their ownership
  // to Add.
  EXPECT_EQ(vertices.table->Add(nullptr), 1);
  ASSERT_EQ(vertices.array->size(), 2u);
  EXPECT_EQ((*vertices.array)[0], osg::Vec3f(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(vertices.table->Size(), 2u);
  // The nearest floats widened, not the doubles passed in.
  EXPECT_EQ(vertices.table->Get(0).Point(), Platform::Vector3d(double(0.1f), double(0.2f), double(0.3f)));
  EXPECT_EQ(vertices.table->Get(1).Point(), Platform::Vector3d(0, 0, 0));

  vertices.table->Set(1, CTavrin3DVertex(4, 5, 6));
  EXPECT_EQ((*vertices.array)[1], osg::Vec3f(4, 5, 6));
  vertices.table->Set(2, CTavrin3DVertex(7, 7, 7));  // at Size(): nothing, the array does not grow
  EXPECT_EQ(vertices.array->size(), 2u);
  // Three removals on two elements: the third one, on an empty table, is ignored.
  vertices.table->RemoveLast();
  vertices.table->RemoveLast();
  vertices.table->RemoveLast();  // empty: nothing
  EXPECT_EQ(vertices.table->Size(), 0u);

  CoordinatesOverArray coordinates;
  EXPECT_EQ(coordinates.table->Add(new CTavrinTextureCoordinate(0.1, 2)), 0);
  EXPECT_EQ(coordinates.table->Add(nullptr), 1);
  EXPECT_EQ((*coordinates.array)[0], osg::Vec2f(0.1f, 2));
  // The u value is compared with double(0.1f) because the table keeps only the float.
  EXPECT_EQ(coordinates.table->Get(0).u, double(0.1f));
  coordinates.table->Set(1, {3, 4});
  coordinates.table->Set(2, {5, 5});
  EXPECT_EQ(coordinates.array->size(), 2u);
  EXPECT_EQ((*coordinates.array)[1], osg::Vec2f(3, 4));
  coordinates.table->RemoveLast();
  EXPECT_EQ(coordinates.table->Size(), 1u);
}

// Get returns a reference to one element shared by every table of the class. A later Get on
// another table overwrites what an earlier reference shows, so callers must copy a value before
// calling Get again.
TEST(OsgBasicTable, GetAnswersOneSharedElementPerClassWithItsOwnDefaults) {
  VerticesOverArray first;
  VerticesOverArray second;
  first.table->Add(new CTavrin3DVertex(1, 1, 1));
  second.table->Add(new CTavrin3DVertex(2, 2, 2));
  const CTavrin3DVertex& a = first.table->Get(0);
  const CTavrin3DVertex& b = second.table->Get(0);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.Point(), Platform::Vector3d(2, 2, 2));
  // Out of range: (0, 1, 0), where the heap table answers (0, 0, 0).
  EXPECT_EQ(first.table->Get(1).Point(), Platform::Vector3d(0, 1, 0));
  EXPECT_EQ(VerticesOverArray().table->Get(0).Point(), Platform::Vector3d(0, 1, 0));

  CoordinatesOverArray coordinates;
  CoordinatesOverArray others;
  coordinates.table->Add(new CTavrinTextureCoordinate(1, 2));
  others.table->Add(new CTavrinTextureCoordinate(3, 4));
  const CTavrinTextureCoordinate& c = coordinates.table->Get(0);
  EXPECT_EQ(&c, &others.table->Get(0));
  EXPECT_EQ(c.u, 3.0);
  const CTavrinTextureCoordinate& outside = others.table->Get(5);
  EXPECT_EQ(outside.u, 0.0);
  EXPECT_EQ(outside.v, 0.0);
}

// A vertices clone shares the array. A write through the clone shows in the original, and the
// count is 3 (ref_ptr, table, clone). A texture coordinates clone copies the array, so changes
// stay apart and the count stays 2.
TEST(OsgBasicTable, VerticesCloneSharesTheArrayTextureCoordinatesCloneCopiesIt) {
  VerticesOverArray vertices;
  vertices.table->Add(new CTavrin3DVertex(1, 2, 3));
  auto clone = vertices.table->Clone();
  clone->Set(0, CTavrin3DVertex(9, 9, 9));
  EXPECT_EQ(vertices.table->Get(0).Point(), Platform::Vector3d(9, 9, 9));
  EXPECT_EQ(vertices.array->referenceCount(), 3);

  CoordinatesOverArray coordinates;
  coordinates.table->Add(new CTavrinTextureCoordinate(1, 2));
  auto copy = coordinates.table->Clone();
  copy->Set(0, {8, 8});
  copy->Add(new CTavrinTextureCoordinate(5, 5));
  EXPECT_EQ(coordinates.table->Get(0).u, 1.0);
  EXPECT_EQ(coordinates.table->Size(), 1u);
  EXPECT_EQ(copy->Get(0).u, 8.0);
  EXPECT_EQ(coordinates.array->referenceCount(), 2);
}

// A record is the element count as an Int, followed by every component as a Double.
TEST(OsgBasicTable, SavesTheArrayAndLoadsIntoIt) {
  VerticesOverArray vertices;
  vertices.table->Add(new CTavrin3DVertex(1, 2, 3));
  vertices.table->Add(new CTavrin3DVertex(0.5, -4, 6));
  RecordingArchive archive;
  ASSERT_TRUE(vertices.table->Save(archive));
  EXPECT_EQ(archive.Values(),
            (std::vector<ArchiveValue>{ArchiveValue::Int(2), ArchiveValue::Double(1), ArchiveValue::Double(2),
                                       ArchiveValue::Double(3), ArchiveValue::Double(0.5), ArchiveValue::Double(-4),
                                       ArchiveValue::Double(6)}));

  // Load replaces what the array held.
  VerticesOverArray loaded;
  // This element must be gone after Load, so loading replaces the array's contents rather than
  // appending to them.
  loaded.table->Add(new CTavrin3DVertex(7, 7, 7));
  ASSERT_TRUE(loaded.table->Load(archive));
  ASSERT_EQ(loaded.array->size(), 2u);
  EXPECT_EQ((*loaded.array)[1], osg::Vec3f(0.5f, -4, 6));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& a) { return VerticesOverArray().table->Load(a); }, archive));

  CoordinatesOverArray coordinates;
  coordinates.table->Add(new CTavrinTextureCoordinate(1, 2));
  RecordingArchive coordinateArchive;
  ASSERT_TRUE(coordinates.table->Save(coordinateArchive));
  EXPECT_EQ(coordinateArchive.Values(),
            (std::vector<ArchiveValue>{ArchiveValue::Int(1), ArchiveValue::Double(1), ArchiveValue::Double(2)}));
  CoordinatesOverArray loadedCoordinates;
  ASSERT_TRUE(loadedCoordinates.table->Load(coordinateArchive));
  EXPECT_EQ((*loadedCoordinates.array)[0], osg::Vec2f(1, 2));

  // A negative count fails the load, and the array that held (1,2) is left empty.
  RecordingArchive negative({ArchiveValue::Int(-1), ArchiveValue::Double(1), ArchiveValue::Double(2)});
  EXPECT_FALSE(loadedCoordinates.table->Load(negative));
  EXPECT_EQ(loadedCoordinates.array->size(), 0u);
}

// The entity tables own what is installed under them: a replaced backing table, and the last
// reference to its array, go at once; an array that other holders reference lives on.
TEST(OsgBasicTable, EntityTablesFreeReplacedBackingTablesAndTheirArrays) {
  osg::ref_ptr<osg::Vec3Array> first = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> second = new osg::Vec3Array;
  {
    // Installed backing tables route AddVertex into `first`. Installing another frees the old
    // table, so `first` drops to one reference. The table then reports the size of the empty
    // `second`.
    CTavrinVerticiesNormalsTable normals;
    normals.SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(first.get()));
    normals.AddVertex(0, 0, 1);
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(first->referenceCount(), 2);
    normals.SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(second.get()));
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(normals.GetSize(), 0u);
    EXPECT_EQ(second->referenceCount(), 2);
  }
  // Leaving the scope destroys `normals` and, with it, the table over `second`.
  EXPECT_EQ(second->referenceCount(), 1);

  osg::ref_ptr<osg::Vec2Array> coordinates = new osg::Vec2Array;
  coordinates->push_back(osg::Vec2f(1, 2));
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTextureCoordinatesTable* source = CTavrinTextureCoordinatesTable::Create(document);
  source->SetBorrowedBackingTable(CTavrinOsgBasicTextureCoordinatesTable::Create(coordinates.get()));
  // Writing to the copy leaves `coordinates` unchanged and adds no reference to it, so the copy
  // keeps its own storage. The count of 2 is the test's ref_ptr plus the table installed in
  // `source`.
  CTavrinTextureCoordinatesTable* copy = CTavrinTextureCoordinatesTable::CreateCopy(source, document);
  copy->SetTextureCoordinate(0, 5, 6);
  EXPECT_EQ((*coordinates)[0], osg::Vec2f(1, 2));
  EXPECT_EQ(coordinates->referenceCount(), 2);
  // Back to its own table: the installed one and its reference go.
  source->SetBorrowedBackingTable(nullptr);
  EXPECT_EQ(coordinates->referenceCount(), 1);
  EXPECT_EQ(copy->GetTextureCoordinate(0).u, 5.0);
}

}  // namespace
}  // namespace Tavrin
