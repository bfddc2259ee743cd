/*
 * Checks that each image built into the binary as a Qt resource is found by its path, is stored
 * uncompressed and reads back as a non-null PNG image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QResource>

#include "tests/support/case_name.h"

namespace {

struct ResourceCase {
  const char* name;
  const char* path;
};

const ResourceCase kResources[] = {
    {"PluginIcon", ":/TavrinPlugin/Resources/TavrinIcon.png"},
    {"ImportImage", ":/new/prefix1/Resources/Import.png"},
    {"ExportImage", ":/new/prefix1/Resources/Export.png"},
    {"CameraImage", ":/new/prefix1/Resources/camera.png"},
};

class CompiledInResource : public ::testing::TestWithParam<ResourceCase> {};

// Both bundles are registered before main, without anything in the program asking for them.
TEST_P(CompiledInResource, IsAnUncompressedPngImage) {
  const QString path = QString::fromLatin1(GetParam().path);
  const QResource resource(path);
  ASSERT_TRUE(resource.isValid());
  // NoCompression means the resource holds the bytes as they were added, so the stored data is the
  // PNG file itself.
  EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray("png"));
  // The reader's error text is printed only when the check fails.
  EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(App, CompiledInResource, ::testing::ValuesIn(kResources),
                         Tavrin::Testing::CaseName{});

}  // namespace
