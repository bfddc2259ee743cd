// The component's object pool under the address sanitizer: a released object's memory is the
// sanitizer's to watch, not a slot that the next object takes at once.

#include <gtest/gtest.h>

#include "platform/address_sanitizer.h"
#include "tests/components/component_fixture.h"

namespace Tavrin::Testing {
namespace {

using namespace Tavrin::Platform::Com;

#if TAVRIN_ADDRESS_SANITIZER
// A face released for good and then used through a stale pointer, after the next face has been made
// where a pool would have put it.
TEST(ObjectPoolDeathTest, AnObjectUsedAfterItsReleaseIsReported) {
  ScratchFolder folder;
  const ComPtr<SketchUpDocument> document =
      MustOpen(folder, R"({"entities": {"faces": [{"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]]}]}})");
  ASSERT_TRUE(document);
  const ComPtr<SketchUpEntities> top = EntitiesOf(document.Get());
  EXPECT_DEATH(
      {
        SketchUpFace* stale = FaceOf(top.Get(), 0).Detach();
        stale->Release();
        const ComPtr<SketchUpFace> next = FaceOf(top.Get(), 0);
        stale->AddRef();
      },
      "heap-use-after-free");
}
#endif

}  // namespace
}  // namespace Tavrin::Testing
