/*
 * Both path setters turn '\' into '/'. The relative name falls back to the file name until it is
 * set. The overload taking the written file's path works out a relative path lexically, without
 * touching the disk.
 */
#include "platform/fbx/texture.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

std::string Texture::GetRelativeFileName(std::string_view writtenFile) const {
  namespace fs = std::filesystem;
  const fs::path file(fileName_);
  // A set relative name always wins. An empty written path or a non-absolute file name leaves no
  // base to relate to.
  if (relativeSet_ || writtenFile.empty() || !file.is_absolute()) return GetRelativeFileName();
  std::error_code error;
  const fs::path folder = fs::absolute(fs::path(writtenFile), error).parent_path();
  if (error) return fileName_;
  // For example, "/a/tex/b.png" written next to "/a/out/s.fbx" gives "../tex/b.png".
  const fs::path relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
  // lexically_relative answers empty when no relative path exists, e.g. for different root names;
  // the full file name is kept then.
  return relative.empty() ? fileName_ : relative.generic_string();
}

}  // namespace Tavrin::Platform::Fbx
