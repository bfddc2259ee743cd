#pragma once
// CTavrinLight: the light entity of a document; light sources place it in the scene graph.

#include <memory>
#include <set>

#include "model/core/forward.h"
#include "model/cameras_lights/basic_light.h"
#include "model/core/entity.h"

namespace Tavrin {

// Behavior and limitations:
// - Owns one basic light, made from the class name given to Create. A name that names no kind leaves
//   the light without one: it then answers an empty class name and no members, Duplicate and Clone
//   carry no basic light, and Save answers false.
// - Records the light sources that place it (its users) by handle; CTavrinLightSource::SetLight keeps
//   the set. Neither side is told when the other goes.
// - The registry's default document serves as a library: a light living there keeps a key naming
//   where it came from (CopyFrom); anywhere else its key is its unique key.
// - Reflection: the basic light's members under the same indexes, and its count (0 without one).
// - The record: the entity record, String key, the user handles (Int count first), String class
//   name, the basic light's record. Load answers false for a class name that names no kind (the
//   record cannot be skipped), and keeps a Clone of the basic light it read, so the further values
//   read are not kept. Save and Load stop at the first failed archive operation and answer false.
class CTavrinLight : public CTavrinEntity {
 public:
  // A new light entered into `document` (null: the registry's current document) with a new basic
  // light of the kind `className` names ("CTavrinBasicPointLight", ...).
  static CTavrinLight* Create(CTavrinDocument* document, CTavrinString className);

  int GetType() const override { return EntityType::kLight; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kLight; }  // "Light"
  // A Clone of the basic light (the caller owns it); null without one.
  CTavrinDataMembersManager* Duplicate() override;
  // A basic light replaces this light's by its Clone (the light's own basic light included: the copy
  // is made before the old one goes); any other object changes nothing.
  void AssignFrom(const CTavrinDataMembersManager* other) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

  // The basic light's class name; empty without one.
  virtual CTavrinString GetLightClassName() const;
  // A new light in `target` (null: the registry's default document) of the same kind, with this
  // light's name, key (CopyFrom) and a Clone of its basic light. The users are not copied.
  virtual CTavrinLight* Clone(CTavrinDocument* target);

  // Takes the source's name and, when this light lives in the default document, its key (GetKey).
  void CopyFrom(const CTavrinLight& source);
  // In the default document the stored key; anywhere else the entity's unique key.
  CTavrinString GetKey() const;

  // Enter or leave the user set (the light sources that place this light); null changes nothing.
  void AddUser(CTavrinLightSource* source);
  void RemoveUser(CTavrinLightSource* source);
  const CTavrinIDSet& GetUsers() const { return users_; }

  // Null for a light made with an unknown class name.
  CTavrinBasicLight* GetBasicLight() const { return basicLight_.get(); }

 protected:
  // Only the document that lists the light destroys it; the light sources are not told.
  ~CTavrinLight() override;

 private:
  CTavrinString key_;
  CTavrinIDSet users_;
  std::unique_ptr<CTavrinBasicLight> basicLight_;
};

}  // namespace Tavrin
