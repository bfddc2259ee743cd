#pragma once
// A texture read from an image file.

#include <string>

#include "platform/fbx/object.h"
#include "platform/fbx/types.h"

namespace Tavrin::Platform::Fbx {

enum class TextureUse : int { Standard = 0 };
enum class TextureMapping : int { UV = 6 };
enum class MaterialUse : int { ModelMaterial = 0 };

class Texture : public Object {
 public:
  // The image path in UTF-8; '\' is stored as '/'.
  void SetFileName(std::string_view path);
  const std::string& GetFileName() const { return fileName_; }
  // The path relative to the written file, in UTF-8 with '/'; the file name when never set.
  void SetRelativeFileName(std::string_view path);
  const std::string& GetRelativeFileName() const;
  // The path relative to the folder of `writtenFile` (a UTF-8 path; a relative one is taken from
  // the current folder), with '/' and ".." where needed, as readers join it to the folder of the
  // file they read: the relative name when one was set, else worked out lexically from an absolute
  // file name (symbolic links are not followed). GetRelativeFileName() for a file name that is not
  // absolute, whose base is unknown, and when `writtenFile` is empty.
  std::string GetRelativeFileName(std::string_view writtenFile) const;

  void SetTextureUse(TextureUse use) { textureUse_ = use; }
  TextureUse GetTextureUse() const { return textureUse_; }
  void SetMappingType(TextureMapping mapping) { mapping_ = mapping; }
  TextureMapping GetMappingType() const { return mapping_; }
  void SetMaterialUse(MaterialUse use) { materialUse_ = use; }
  MaterialUse GetMaterialUse() const { return materialUse_; }
  void SetSwapUV(bool swap) { swapUV_ = swap; }
  bool GetSwapUV() const { return swapUV_; }
  void SetTranslation(const Double2& uv) { translation_ = uv; }
  const Double2& GetTranslation() const { return translation_; }
  void SetScale(const Double2& uv) { scale_ = uv; }
  const Double2& GetScale() const { return scale_; }
  void SetRotation(const Double3& degrees) { rotation_ = degrees; }
  const Double3& GetRotation() const { return rotation_; }
  // The name of the mesh texture coordinates the texture uses ("UVSet"); not written when empty,
  // so readers take the first set.
  void SetUVSet(std::string_view name) { uvSet_ = name; }
  const std::string& GetUVSet() const { return uvSet_; }

 protected:
  bool HasOwnProperty(std::string_view name) const override;

 private:
  friend class Manager;
  Texture(std::string_view name, std::int64_t id) : Object(name, id) {}

  std::string fileName_;
  std::string relativeFileName_;
  bool relativeSet_ = false;
  TextureUse textureUse_ = TextureUse::Standard;
  TextureMapping mapping_ = TextureMapping::UV;
  MaterialUse materialUse_ = MaterialUse::ModelMaterial;
  bool swapUV_ = false;
  Double2 translation_;
  Double2 scale_{1.0, 1.0};
  Double3 rotation_;
  std::string uvSet_;
};

}  // namespace Tavrin::Platform::Fbx
