/*
 * Keeps named boolean options in one shared static instance. Setting a name again replaces its
 * value, and a name never set answers the caller's fallback.
 */
#include "platform/fbx/io_settings.h"

namespace Tavrin::Platform::Fbx {

IOSettings& IOSettings::Global() {
  static IOSettings settings;
  return settings;
}

void IOSettings::SetBoolProp(std::string_view name, bool value) {
  options_.insert_or_assign(std::string(name), value);
}

bool IOSettings::GetBoolProp(std::string_view name, bool fallback) const {
  const auto it = options_.find(name);
  return it == options_.end() ? fallback : it->second;
}

void IOSettings::Free() { options_.clear(); }

}  // namespace Tavrin::Platform::Fbx
