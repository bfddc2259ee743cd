#pragma once
// The cameras of a SketchUp import: one per page of the model, or one from its current view.

namespace Tavrin {

struct CTavrinSketchUpReaderData;

// Makes the scene's cameras from the opened document's saved views: one per page, named after the
// page and in page order, or, when the model has no pages, one from the current view named "Camera"
// and its index. The first camera made becomes the scene's default camera. Each looks from the view's
// position at its target with its up made perpendicular, keeps the view's field of view, takes the
// aspect of the scene's default image and the distance to the view's distance point as its target
// distance.
void ReadSkpCameras(CTavrinSketchUpReaderData& data);

}  // namespace Tavrin
