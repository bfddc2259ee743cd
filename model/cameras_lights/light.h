#pragma once
// CTavrinLight: the light entity of a document.

#include <set>

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;
class CTavrinLightSource;

class CTavrinLight : public CTavrinEntity {
 public:
  // A new light entered into `document` (null: the registry's current document). `className` names
  // the kind of basic light ("CTavrinBasicPointLight", ...).
  static CTavrinLight* Create(CTavrinDocument* document, CTavrinString className);

  int GetType() const override { return EntityType::kLight; }
  CTavrinString GetTypeName() const override;

  // Enter or leave the user set (the light sources that place this light); null changes nothing.
  // CTavrinLightSource::SetLight keeps it.
  void AddUser(CTavrinLightSource* source);
  void RemoveUser(CTavrinLightSource* source);
  const std::set<CTavrinID>& GetUsers() const { return users_; }

 private:
  std::set<CTavrinID> users_;
};

}  // namespace Tavrin
