#pragma once
// The process-wide export options, named like "Export|AdvOptGrp|Fbx|Material".

#include <map>
#include <string>
#include <string_view>

namespace Tavrin::Platform::Fbx {

// Behavior and limitations: the options are kept for the caller; the writer's output does not
// depend on them (it always writes materials, textures and global settings, embeds no media and
// writes no shapes, gobos or animation).
class IOSettings {
 public:
  static IOSettings& Global();

  void SetBoolProp(std::string_view name, bool value);
  // The option's value, or `fallback` when it was never set.
  bool GetBoolProp(std::string_view name, bool fallback) const;
  // Forgets every option.
  void Free();

 private:
  std::map<std::string, bool, std::less<>> options_;
};

}  // namespace Tavrin::Platform::Fbx
