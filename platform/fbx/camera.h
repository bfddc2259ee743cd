#pragma once
// A camera attribute. It looks along the node's +X axis with +Y up.

#include <cmath>
#include <numbers>

#include "platform/fbx/node_attribute.h"

namespace Tavrin::Platform::Fbx {

// Behavior and limitations:
// - The camera holds the angle of view across the picture's height and the picture's aspect
//   (width / height), as the scene's cameras do; the angle across the width follows from the two.
// - The file states both angles so that every reader finds them alike: "FieldOfView" holds the
//   horizontal angle with the aperture mode "Horizontal" (some readers take "FieldOfView" as the
//   horizontal angle whatever the mode), the film is cut to the aspect ("FilmWidth" 0.816 inches,
//   "FilmHeight" to match), "FocalLength" gives both angles on that film, and "AspectWidth" /
//   "AspectHeight" hold the aspect.
// - An angle outside (0, 180) degrees gives no lens: it is written as it stands, without a focal
//   length. An aspect that is not a positive finite number keeps the film's own 4:3.
class Camera : public NodeAttribute {
 public:
  AttributeType GetAttributeType() const override { return AttributeType::Camera; }

  // The vertical angle of view in degrees.
  void SetFieldOfView(double degrees) { fieldOfView_ = degrees; }
  double GetFieldOfView() const { return fieldOfView_; }
  // The picture's width divided by its height.
  void SetAspectRatio(double aspect) { aspect_ = std::isfinite(aspect) && aspect > 0.0 ? aspect : kFilmAspect; }
  double GetAspectRatio() const { return aspect_; }
  // The angle across the picture's width in degrees: 2 atan(tan(vertical / 2) x aspect), or the
  // vertical angle itself when that is outside (0, 180).
  double GetHorizontalFieldOfView() const {
    if (!(fieldOfView_ > 0.0 && fieldOfView_ < 180.0)) return fieldOfView_;
    return 2.0 * std::atan(std::tan(fieldOfView_ * std::numbers::pi / 360.0) * aspect_) * 180.0 / std::numbers::pi;
  }
  void SetNearPlane(double distance) { nearPlane_ = distance; }
  double GetNearPlane() const { return nearPlane_; }

 protected:
  bool HasOwnProperty(std::string_view name) const override;

 private:
  friend class Manager;
  static constexpr double kFilmAspect = 0.816 / 0.612;  // the default film's, 4:3
  Camera(std::string_view name, std::int64_t id) : NodeAttribute(name, id) {}

  double fieldOfView_ = 40.0;
  double aspect_ = kFilmAspect;
  double nearPlane_ = 10.0;
};

}  // namespace Tavrin::Platform::Fbx
