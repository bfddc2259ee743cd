#pragma once
// The base of every object the FBX writer's manager creates, and user properties.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrin::Platform::Fbx {

class Manager;

// The flags of a property as the file stores them ("A" animatable, "U" user).
enum class PropertyFlag { Animatable = 1, User = 2 };

// A property an object's user adds: a double ("Number") with a name, a label and flags.
class UserProperty {
 public:
  const std::string& GetName() const { return name_; }
  const std::string& GetLabel() const { return label_; }
  void SetFlag(PropertyFlag flag, bool on);
  bool GetFlag(PropertyFlag flag) const;
  void Set(double value) { value_ = value; }
  double Get() const { return value_; }

 private:
  friend class Object;
  UserProperty(std::string_view name, std::string_view label) : name_(name), label_(label) {}

  std::string name_;
  std::string label_;
  double value_ = 0.0;
  bool animatable_ = true;
  bool user_ = false;
};

// Objects are made and owned by a Manager (Manager::Create) and live as long as it does. Names
// are UTF-8.
class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return name_; }
  // The id the file refers to the object by; unique within its manager, never 0.
  std::int64_t GetUniqueId() const { return id_; }

  // Adds a double property. Answers null (an invalid property) when the name is empty or the
  // object already has a property of that name, its own or a user property.
  UserProperty* CreateUserProperty(std::string_view name, std::string_view label);
  const std::vector<std::unique_ptr<UserProperty>>& GetUserProperties() const {
    return userProperties_;
  }

 protected:
  Object(std::string_view name, std::int64_t id) : name_(name), id_(id) {}
  // Whether the file record of this class already holds a property of this name.
  virtual bool HasOwnProperty(std::string_view name) const;

 private:
  std::string name_;
  std::int64_t id_;
  std::vector<std::unique_ptr<UserProperty>> userProperties_;
};

}  // namespace Tavrin::Platform::Fbx
