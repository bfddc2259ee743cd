/*
 * Checks that an image's record is its entity record followed by width and height, that Load reads
 * it back, and that a document gives out a default image of 1280 by 720 until another image is
 * created.
 */
#include "model/materials/image.h"

#include <gtest/gtest.h>

#include "model/core/document.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/document_test.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

class Image : public Testing::DocumentTest {};

TEST_F(Image, RecordIsTheEntityThenWidthAndHeight) {
  CTavrinImage* image = CTavrinImage::Create(document);
  image->SetWidth(1920);
  image->SetHeight(-1);  // readers take the size as unsigned
  RecordingArchive saved;
  ASSERT_TRUE(image->Save(saved));
  RecordingArchive expected;
  // Saving through the base class gives the entity record alone, so the full record must be
  // exactly two values longer.
  ASSERT_TRUE(image->CTavrinEntity::Save(expected));
  EXPECT_EQ(saved.Values().size(), expected.Values().size() + 2);
  EXPECT_EQ(saved.Values()[saved.Values().size() - 2], ArchiveValue::Int(1920));
  EXPECT_EQ(saved.Values().back(), ArchiveValue::Int(-1));

  Testing::CurrentReadRevision revision;
  CTavrinImage loaded;
  ASSERT_TRUE(loaded.Load(saved));
  EXPECT_TRUE(saved.AllRead());
  EXPECT_EQ(loaded.GetWidth(), 1920);
  // The height comes back as -1; read as unsigned it is the largest 32-bit value.
  EXPECT_EQ(static_cast<unsigned>(loaded.GetHeight()), 4294967295u);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return image->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinImage().Load(a); }, saved));
}

TEST_F(Image, DefaultImageIsMadeOnceForADocumentWithPrototypes) {
  CTavrinImage* image = document->GetDefaultImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetID().GetIndex(), 1u);
  EXPECT_EQ(image->GetID().GetDocument(), document);
  EXPECT_EQ(image->GetWidth(), 1280);
  EXPECT_EQ(image->GetHeight(), 720);
  EXPECT_EQ(document->GetDefaultImage(), image);
  // Two images after two requests, so the second request made no new image.
  EXPECT_EQ(document->GetEntityCount(EntityType::kImage), 2u);

  CTavrinImage* later = CTavrinImage::Create(document);  // the last one created wins
  EXPECT_EQ(document->GetDefaultImage(), later);
}

}  // namespace
}  // namespace Tavrin
