/*
 * Keeps an object's user-added double properties, each named uniquely among its user properties
 * and its class's own record properties.
 */
#include "platform/fbx/object.h"

namespace Tavrin::Platform::Fbx {

void UserProperty::SetFlag(PropertyFlag flag, bool on) {
  (flag == PropertyFlag::User ? user_ : animatable_) = on;
}

bool UserProperty::GetFlag(PropertyFlag flag) const {
  return flag == PropertyFlag::User ? user_ : animatable_;
}

Object::~Object() = default;

bool Object::HasOwnProperty(std::string_view) const { return false; }

UserProperty* Object::CreateUserProperty(std::string_view name, std::string_view label) {
  // The own-name check goes through the subclass override, so a node refuses "Visibility", while
  // the base class refuses no name.
  if (name.empty() || HasOwnProperty(name)) return nullptr;
  for (const auto& p : userProperties_) {
    if (p->GetName() == name) return nullptr;
  }
  userProperties_.push_back(std::unique_ptr<UserProperty>(new UserProperty(name, label)));
  return userProperties_.back().get();
}

}  // namespace Tavrin::Platform::Fbx
