// The names of the properties the file records of cameras, lights, materials and textures hold,
// which user properties may not take.

#include <algorithm>
#include <array>

#include "platform/fbx/camera.h"
#include "platform/fbx/light.h"
#include "platform/fbx/phong_material.h"
#include "platform/fbx/texture.h"

namespace Tavrin::Platform::Fbx {
namespace {

// A linear scan is enough for lists of at most eight names. The match is exact and case-sensitive,
// so "color" is not taken for "Color".
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The eight names are the Properties70 entries that the camera's NodeAttribute record writes
// itself, so a user property under one of them would repeat an entry.
bool Camera::HasOwnProperty(std::string_view name) const {
  static constexpr std::array<std::string_view, 8> kNames = {"ApertureMode", "FieldOfView", "NearPlane",
                                                             "FilmWidth",    "FilmHeight",  "AspectWidth",
                                                             "AspectHeight", "FocalLength"};
  return Contains(kNames, name);
}

// The five entries that the light's NodeAttribute record writes; "Cone angle" keeps its space.
bool Light::HasOwnProperty(std::string_view name) const {
  static constexpr std::array<std::string_view, 5> kNames = {"LightType", "Color", "Intensity",
                                                             "Cone angle", "OuterAngle"};
  return Contains(kNames, name);
}

bool PhongMaterial::HasOwnProperty(std::string_view name) const {
  static constexpr std::array<std::string_view, 6> kNames = {
      "ShadingModel", "EmissiveColor", "AmbientColor", "DiffuseColor", "SpecularColor",
      "TransparencyFactor"};
  return Contains(kNames, name);
}

// The eight entries of the texture's Properties70; "UVSet" is here even though it is written only
// when the texture has a UV set.
bool Texture::HasOwnProperty(std::string_view name) const {
  static constexpr std::array<std::string_view, 8> kNames = {
      "TextureTypeUse", "CurrentMappingType", "UseMaterial", "UVSwap", "UVSet", "Translation",
      "Scaling", "Rotation"};
  return Contains(kNames, name);
}

}  // namespace Tavrin::Platform::Fbx
