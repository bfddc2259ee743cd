#include "platform/fbx/texture.h"

#include <algorithm>

namespace Tavrin::Platform::Fbx {
namespace {

std::string WithForwardSlashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

}  // namespace

void Texture::SetFileName(std::string_view path) { fileName_ = WithForwardSlashes(path); }

void Texture::SetRelativeFileName(std::string_view path) {
  relativeFileName_ = WithForwardSlashes(path);
  relativeSet_ = true;
}

const std::string& Texture::GetRelativeFileName() const {
  return relativeSet_ ? relativeFileName_ : fileName_;
}

}  // namespace Tavrin::Platform::Fbx
