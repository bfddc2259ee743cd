/*
 * Checks the vertex and normal tables. It covers creation in a document and the type code each
 * kind reports, adding by value and by pointer, and setting and reading with out-of-range calls
 * doing nothing. It covers negation, the user set and its resolution to geometries, and swapping
 * in a borrowed backing table while the own table keeps its content. It also covers saving and
 * loading elements and users, with the record layout checked value by value.
 */
#include "model/geometry/vectors_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/scene/object_3d.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

TEST(VectorsTable, NewTablesAreEmptyAndTyped) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinVerticiesTable* vertices = CTavrinVerticiesTable::Create(document);
  CTavrinVerticiesNormalsTable* normals = CTavrinVerticiesNormalsTable::Create(document);
  EXPECT_EQ(vertices->GetType(), 0x100);
  EXPECT_EQ(normals->GetType(), 0x80);
  EXPECT_EQ(normals->GetTypeName(), CTavrinString(u"UnKnown"));
  // The document answers the new vertices table when asked for 1.
  EXPECT_EQ(document->GetVerticiesTable(1), vertices);
  EXPECT_EQ(vertices->GetSize(), 0u);
  EXPECT_TRUE(vertices->GetUsers().empty());
  // Reading index 0 of an empty table answers the origin rather than failing.
  EXPECT_EQ(vertices->GetVertex(0).Point(), Platform::Vector3d(0, 0, 0));

  // A null pointer still adds an element, at the origin, and answers its index 0.
  EXPECT_EQ(vertices->AddVertex(nullptr), 0);
  EXPECT_EQ(vertices->AddVertex(1, 2, 3), 1);
  EXPECT_EQ(vertices->AddVertex(new CTavrin3DVertex(4, 5, 6)), 2);
  EXPECT_EQ(vertices->GetVertex(0).Point(), Platform::Vector3d(0, 0, 0));
  EXPECT_EQ(vertices->GetVertex(2).Point(), Platform::Vector3d(4, 5, 6));
  vertices->SetVertex(1, CTavrin3DVertex(-1, -1, -1));
  vertices->SetVertex(3, CTavrin3DVertex(9, 9, 9));  // out of range: nothing
  EXPECT_EQ(vertices->GetVertex(1).Point(), Platform::Vector3d(-1, -1, -1));
  // RemoveLast takes the size from 3 to 2.
  vertices->RemoveLast();
  EXPECT_EQ(vertices->GetSize(), 2u);
}

TEST(VectorsTable, NegateFlipsEveryVector) {
  CTavrinVerticiesNormalsTable table;
  table.AddVertex(1, -2, 0);
  table.AddVertex(0.5, 0, 3);
  table.Negate();
  EXPECT_EQ(table.GetVertex(0).Point(), Platform::Vector3d(-1, 2, 0));
  // Negating 0 gives -0, which EXPECT_EQ cannot tell from 0, so signbit shows that the zero
  // component was negated too.
  EXPECT_TRUE(std::signbit(table.GetVertex(0).Z()));
  EXPECT_EQ(table.GetVertex(1).Point(), Platform::Vector3d(-0.5, 0, -3));
  table.Negate();
  EXPECT_EQ(table.GetVertex(0).Point(), Platform::Vector3d(1, -2, 0));
  // A second Negate gives +0 again, so two negations restore every bit of the value.
  EXPECT_FALSE(std::signbit(table.GetVertex(0).Z()));
}

TEST(VectorsTable, UsersAreKeptOnceAndResolvedToGeometries) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinVerticiesTable* table = CTavrinVerticiesTable::Create(document);
  CTavrinGeometry* geometry = CTavrinGeometry::Create(document);
  CTavrin3DObject* object = CTavrin3DObject::Create(document);

  table->AddUser(geometry);
  table->AddUser(geometry);
  table->AddUser(nullptr);
  // Adding the same geometry twice and adding null leave a single user.
  EXPECT_EQ(table->GetUsers().size(), 1u);
  table->RemoveUser(geometry);
  EXPECT_TRUE(table->GetUsers().empty());
  table->RemoveUser(geometry);  // not a user: nothing

  table->AddUser(geometry);
  // GetUserGeometries answers one entry per user in user order, with null where the user is not a
  // geometry, so the object's slot comes first as nullptr.
  table->AddUser(object);
  // Users are ordered by type code: the 3D object (0x1) before the geometry (0x8).
  EXPECT_EQ(table->GetUserGeometries(), (std::vector<CTavrinGeometry*>{nullptr, geometry}));
}

// Once installed, the borrowed table serves size, reads and adds. The own table holding (1, 1, 1)
// is left untouched.
TEST(VectorsTable, InstalledBackingTableServesEveryElementOperation) {
  CTavrinVerticiesTable table;
  table.AddVertex(1, 1, 1);
  auto installed = CreateBasicVerticesTable();
  installed->Add(new CTavrin3DVertex(7, 7, 7));
  installed->Add(new CTavrin3DVertex(8, 8, 8));
  CTavrinBasicVerticesTable* storage = installed.get();
  table.SetBorrowedBackingTable(std::move(installed));
  EXPECT_EQ(table.GetBorrowedBackingTable(), storage);
  // The size is the installed table's 2, not the own table's 1.
  EXPECT_EQ(table.GetSize(), 2u);
  EXPECT_EQ(table.GetVertex(1).X(), 8.0);
  table.AddVertex(9, 9, 9);
  EXPECT_EQ(storage->Size(), 3u);
  // The added vertex went to the installed table (now 3), and the own table still holds 1.
  EXPECT_EQ(table.GetOwnBackingTable().Size(), 1u);

  // Null returns to the own table, which kept its content.
  table.SetBorrowedBackingTable(nullptr);
  EXPECT_EQ(table.GetBorrowedBackingTable(), nullptr);
  EXPECT_EQ(table.GetSize(), 1u);
  EXPECT_EQ(table.GetVertex(0).X(), 1.0);
}

TEST(VectorsTable, SavesElementsAndUsersAndLoadsThemBack) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinVerticiesTable* table = CTavrinVerticiesTable::Create(document);
  table->AddVertex(1, 2, 3);
  table->AddVertex(4, 5, 6);
  CTavrinGeometry* geometry = CTavrinGeometry::Create(document);
  table->AddUser(geometry);

  RecordingArchive archive;
  ASSERT_TRUE(table->Save(archive));
  // Entity record (6 values), Int 2, six doubles, Int 1, one handle (3 values).
  ASSERT_EQ(archive.Values().size(), 6u + 1 + 6 + 1 + 3);
  // Index 6, right after the entity record, is the element count.
  EXPECT_EQ(archive.Values()[6], ArchiveValue::Int(2));
  // Elements 7 to 12 are the six coordinates, so index 13 is the user count.
  EXPECT_EQ(archive.Values()[13], ArchiveValue::Int(1));
  // The handle's first value is the geometry's index within its document.
  EXPECT_EQ(archive.Values()[14], ArchiveValue::Int(static_cast<int>(geometry->GetID().GetIndex())));

  CTavrinVerticiesTable loaded;
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_TRUE(archive.AllRead());
  ASSERT_EQ(loaded.GetSize(), 2u);
  EXPECT_EQ(loaded.GetVertex(1).Point(), Platform::Vector3d(4, 5, 6));
  ASSERT_EQ(loaded.GetUsers().size(), 1u);
  // A loaded user is an ID carrying index and type, so it is compared by those rather than by
  // pointer.
  EXPECT_EQ(loaded.GetUsers().begin()->GetIndex(), geometry->GetID().GetIndex());
  EXPECT_EQ(loaded.GetUsers().begin()->GetType(), EntityType::kGeometry);

  EXPECT_TRUE(Testing::StopsAtFirstFailure([table](RecordingArchive& a) { return table->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& a) {
        // The table is built inside the lambda, so each run of Load starts empty.
        CTavrinVerticiesTable fresh;
        return fresh.Load(a);
      },
      archive));
}

}  // namespace
}  // namespace Tavrin
