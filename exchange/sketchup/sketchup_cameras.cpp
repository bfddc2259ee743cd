/*
 * Builds the scene's cameras from a SketchUp document through its component interface.
 * ReadSkpCameras takes each page's saved view in order, or the document's current view when there
 * are no pages, and passes it to ReadSkpCamera. ReadSkpCamera reads the view's points, fills a
 * local basic camera, and transfers it into a new scene camera. The first camera made becomes the
 * scene's default.
 */
#include "exchange/sketchup/sketchup_cameras.h"

#include <string>

#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/cameras_lights/basic_camera.h"
#include "model/cameras_lights/camera.h"
#include "model/core/document.h"
#include "model/geometry/3d_vertex.h"
#include "model/materials/image.h"
#include "platform/com/component_call.h"

namespace Tavrin {
namespace {

using namespace Platform::Com;

// Only GetX, GetY and GetZ are used, so the same helper reads both point and vector interfaces;
// the up vector comes back as a vertex too.
template <class Value>
CTavrin3DVertex VertexOf(Value* value) {
  double x = 0.0, y = 0.0, z = 0.0;
  RaisingCall(value, &Value::GetX, "GetX", &x);
  RaisingCall(value, &Value::GetY, "GetY", &y);
  RaisingCall(value, &Value::GetZ, "GetZ", &z);
  return CTavrin3DVertex(x, y, z);
}

// A new camera of the scene placed as `source` is; named `name`, or "Camera" and its index when
// there is no page name.
CTavrinCamera* ReadSkpCamera(CTavrinSketchUpReaderData& data, SketchUpCamera* source, const CTavrinString* name) {
  ComPtr<SketchUpPoint> position, target, distancePoint;
  ComPtr<SketchUpVector> up;
  double fieldOfView = 0.0;
  TAVRIN_COM_RAISING(source, SketchUpCamera, GetPosition, position.Receive());
  TAVRIN_COM_RAISING(source, SketchUpCamera, GetUp, up.Receive());
  TAVRIN_COM_RAISING(source, SketchUpCamera, GetTarget, target.Receive());
  TAVRIN_COM_RAISING(source, SketchUpCamera, GetDistancePoint, distancePoint.Receive());
  TAVRIN_COM_RAISING(source, SketchUpCamera, GetFieldOfView, &fieldOfView);
  const CTavrin3DVertex eye = VertexOf(position.Get());
  const CTavrin3DVertex upVector = VertexOf(up.Get());
  const CTavrin3DVertex lookedAt = VertexOf(target.Get());
  const CTavrin3DVertex distanceTo = VertexOf(distancePoint.Get());

  // The camera is created before it is named, so its ID index can supply the fallback name:
  // "Camera" followed by that index.
  CTavrinCamera* camera = CTavrinCamera::Create(data.scene);
  CTavrinBasicCamera basic;
  basic.SetPosition(eye.X(), eye.Y(), eye.Z());
  basic.SetUp(upVector);
  // LookAt is given the position set two lines above, so SetPosition must come before it.
  basic.LookAt(lookedAt, basic.GetPosition(), true);
  CTavrinProjectionMatrix& projection = basic.GetProjection();
  projection.fieldOfView = fieldOfView;
  projection.kind = 0;
  projection.flag = false;
  camera->SetName(name != nullptr ? *name : CTavrinString(u"Camera") + CTavrinString(static_cast<int>(camera->GetID().GetIndex())));
  const CTavrinImage* image = data.scene->GetDefaultImage();
  // With no default image the aspect is 1.0; otherwise it is derived from the image's width and
  // height.
  projection.aspect = image == nullptr ? 1.0
                                       : CTavrinProjectionMatrix::AspectRatio(static_cast<unsigned>(image->GetWidth()),
                                                                              static_cast<unsigned>(image->GetHeight()));
  // The target distance runs from the eye to the view's distance point, not to its target, so the
  // two points may give different lengths.
  basic.SetTargetDistance(CTavrin3DVertex::Distance(basic.GetPosition(), distanceTo));
  // The basic camera is a local, and its settings reach the scene camera only through this call.
  camera->SetFromBasicCamera(basic);
  return camera;
}

}  // namespace

void ReadSkpCameras(CTavrinSketchUpReaderData& data) {
  ComPtr<SketchUpPages> pages;
  TAVRIN_COM_RAISING(data.document.Get(), SketchUpDocument, GetPages, pages.Receive());
  std::int32_t count = 0;
  TAVRIN_COM_RAISING(pages.Get(), SketchUpPages, GetCount, &count);

  CTavrinCamera* first = nullptr;
  // With no pages, the current view is the only camera and has no page name, so it takes the
  // "Camera" and index name.
  if (count == 0) {
    ComPtr<SketchUpCamera> view;
    TAVRIN_COM_RAISING(data.document.Get(), SketchUpDocument, GetCamera, view.Receive());
    first = ReadSkpCamera(data, view.Get(), nullptr);
  }
  // The pages collection is requested again for every index; the first request only supplies the
  // count.
  for (std::int32_t index = 0; index < count; ++index) {
    ComPtr<SketchUpPages> again;
    TAVRIN_COM_RAISING(data.document.Get(), SketchUpDocument, GetPages, again.Receive());
    ComPtr<SketchUpPage> page;
    TAVRIN_COM_RAISING(again.Get(), SketchUpPages, GetItem, index, page.Receive());
    BstrHolder nameText;
    TAVRIN_COM_RAISING(page.Get(), SketchUpPage, GetName, nameText.Receive());
    // A null name text gives an empty name, not the fallback, because a name pointer is always
    // passed for pages.
    const CTavrinString name =
        nameText.Get() == nullptr ? CTavrinString() : CTavrinString(std::u16string(nameText.Get(), nameText.Length()));
    ComPtr<SketchUpCamera> view;
    TAVRIN_COM_RAISING(page.Get(), SketchUpPage, GetCamera, view.Receive());
    CTavrinCamera* camera = ReadSkpCamera(data, view.Get(), &name);
    // Only the first camera made is kept; with pages it is page 0's.
    if (first == nullptr) first = camera;
  }
  // A negative page count makes no camera at all, so the default camera is set to null.
  data.scene->SetDefaultCamera(first);
}

}  // namespace Tavrin
