/*
 * Checks the texture-coordinate entity table. It covers adding, reading, setting and removing (u,
 * v) pairs, where out-of-range calls do nothing, and rotating and scaling every pair. It covers
 * copying into a chosen or default document, where an installed backing table is cloned and users
 * are not carried over. It also covers saving a record of pairs and users and loading it back. The
 * copy test relies on CreateDocument(true) making the new document current, and the save tests
 * keep a CurrentReadRevision alive while Load runs.
 */
#include "model/geometry/texture_coordinates_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/geometry/geometry.h"
#include "model/scene/object_3d.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::RecordingArchive;

// The 1e-15 tolerance absorbs the rounding of cos(pi / 2), which is about 6e-17 rather than 0, so
// rotated results cannot be compared exactly.
void ExpectCoordinate(const CTavrinTextureCoordinate& t, double u, double v) {
  EXPECT_NEAR(t.u, u, 1e-15);
  EXPECT_NEAR(t.v, v, 1e-15);
}

// Add answers the new element's index, so a new table gives 0 and then 1.
TEST(TextureCoordinatesTable, AddGetSetAndOutOfRange) {
  CTavrinTextureCoordinatesTable* table = CTavrinTextureCoordinatesTable::Create(CTavrinDocument::CreateDocument(true));
  EXPECT_EQ(table->GetType(), 0x20);
  EXPECT_EQ(table->AddTextureCoordinate(1, 2), 0);
  EXPECT_EQ(table->AddTextureCoordinate(3, 4), 1);
  table->SetTextureCoordinate(0, 5, 6);
  table->SetTextureCoordinate(2, 7, 7);  // out of range: nothing
  ExpectCoordinate(table->GetTextureCoordinate(0), 5, 6);
  // GetSize() is the first index past the end, and reading there answers (0, 0) rather than
  // failing.
  ExpectCoordinate(table->GetTextureCoordinate(table->GetSize()), 0, 0);
  table->RemoveLast();
  EXPECT_EQ(table->GetSize(), 1u);
}

TEST(TextureCoordinatesTable, RotateAndScale) {
  CTavrinTextureCoordinatesTable table;
  table.Rotate(1.0);  // empty: nothing
  // Scaling the empty table must not fail either; the adds below then start again at index 0.
  table.Scale(2, 2);
  table.AddTextureCoordinate(1, 0);
  table.AddTextureCoordinate(0, 1);
  // A quarter turn takes (u, v) to (-v, u): (1, 0) becomes (0, 1) and (0, 1) becomes (-1, 0).
  table.Rotate(std::numbers::pi / 2);
  ExpectCoordinate(table.GetTextureCoordinate(0), 0, 1);
  ExpectCoordinate(table.GetTextureCoordinate(1), -1, 0);

  table.SetTextureCoordinate(0, 3, 5);
  // u is multiplied by 1 and v by 2, so (3, 5) becomes (3, 10).
  table.Scale(1, 2);
  ExpectCoordinate(table.GetTextureCoordinate(0), 3, 10);

  // Scale(1, 1) does nothing at all, even to values that a product would change.
  table.SetTextureCoordinate(1, std::nan(""), -std::numeric_limits<double>::infinity());
  table.Scale(1, 1);
  // NaN never compares equal, so u is checked with isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(table.GetTextureCoordinate(1).u));
  EXPECT_EQ(table.GetTextureCoordinate(1).v, -std::numeric_limits<double>::infinity());
}

// The source has one element and two users, only one of which is a 3D object.
TEST(TextureCoordinatesTable, CopyGoesToTheDefaultDocumentWithOwnTablesAndNoUsers) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);  // current from now on
  CTavrinTextureCoordinatesTable* source = CTavrinTextureCoordinatesTable::Create(document);
  source->AddTextureCoordinate(1, 2);
  CTavrin3DObject* object = CTavrin3DObject::Create(document);
  source->AddUser(object);
  source->AddUser(CTavrinGeometry::Create(document));
  // GetUserObjects leaves out the geometry user and keeps only the 3D object.
  EXPECT_EQ(source->GetUserObjects(), (std::vector<CTavrin3DObject*>{object}));

  // A null target document sends the copy to the registry's default document, which the next lines
  // look up and compare against.
  CTavrinTextureCoordinatesTable* copy = CTavrinTextureCoordinatesTable::CreateCopy(source, nullptr);
  CTavrinDocument* defaultDocument = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  EXPECT_EQ(copy->GetID().GetDocument(), defaultDocument);
  EXPECT_TRUE(copy->GetUsers().empty());
  copy->AddUser(object);
  // Adding a user to the copy leaves the source's two users as they were.
  EXPECT_EQ(source->GetUsers().size(), 2u);
  ASSERT_EQ(copy->GetSize(), 1u);
  copy->SetTextureCoordinate(0, 8, 9);
  // The copy has its own storage, so writing (8, 9) into it leaves the source at (1, 2).
  ExpectCoordinate(source->GetTextureCoordinate(0), 1, 2);

  // An installed table is cloned too: the copy owns its clone.
  auto installed = CreateBasicTextureCoordinatesTable();
  installed->Add(new CTavrinTextureCoordinate(5, 5));
  installed->Add(new CTavrinTextureCoordinate(6, 6));
  // The raw pointer is taken before the move so the test can check that the copy does not share
  // this object.
  const CTavrinBasicTextureCoordinatesTable* storage = installed.get();
  source->SetBorrowedBackingTable(std::move(installed));
  CTavrinTextureCoordinatesTable* second = CTavrinTextureCoordinatesTable::CreateCopy(source, document);
  EXPECT_EQ(second->GetID().GetDocument(), document);
  ASSERT_EQ(second->GetSize(), 2u);
  // The copy's borrowed table is a distinct object, which is its clone.
  ASSERT_NE(second->GetBorrowedBackingTable(), storage);
  second->SetTextureCoordinate(1, 0, 0);
  ExpectCoordinate(source->GetTextureCoordinate(1), 6, 6);
  // The copy's own table still holds the source's single own element beside the borrowed clone.
  EXPECT_EQ(second->GetOwnBackingTable().Size(), 1u);
}

// The revision object lives for the whole test, so Load runs under the read revision it sets.
TEST(TextureCoordinatesTable, SavesCoordinatesAndUsersAndLoadsThemBack) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTextureCoordinatesTable* table = CTavrinTextureCoordinatesTable::Create(document);
  table->AddTextureCoordinate(1, 2);
  table->AddTextureCoordinate(3, 4);
  table->AddUser(CTavrin3DObject::Create(document));
  RecordingArchive archive;
  ASSERT_TRUE(table->Save(archive));
  // Entity record (6), Int 2 and four doubles, Int 1 and one handle (3).
  ASSERT_EQ(archive.Values().size(), 6u + 5 + 1 + 3);
  // Index 6 holds the count, so index 7 is the first coordinate value.
  EXPECT_EQ(archive.Values()[7], Testing::ArchiveValue::Double(1));

  CTavrinTextureCoordinatesTable loaded;
  ASSERT_TRUE(loaded.Load(archive));
  // AllRead shows that Load consumed exactly what Save wrote, with nothing left over.
  EXPECT_TRUE(archive.AllRead());
  ExpectCoordinate(loaded.GetTextureCoordinate(1), 3, 4);
  EXPECT_EQ(loaded.GetUsers().size(), 1u);

  EXPECT_TRUE(Testing::StopsAtFirstFailure([table](RecordingArchive& a) { return table->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& a) {
        // The table is built inside the lambda, so each run of Load starts from an empty table.
        CTavrinTextureCoordinatesTable fresh;
        return fresh.Load(a);
      },
      archive));
}

}  // namespace
}  // namespace Tavrin
