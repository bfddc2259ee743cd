#include "model/cameras_lights/light_source.h"

#include <gtest/gtest.h>

#include <set>

#include "model/cameras_lights/light.h"
#include "model/core/document.h"

namespace Tavrin {
namespace {

TEST(LightSource, SetLightMovesTheSourceBetweenUserSetsAndNullUnlinks) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinLight* first = CTavrinLight::Create(document, u"CTavrinBasicPointLight");
  CTavrinLight* second = CTavrinLight::Create(document, u"CTavrinBasicSpotLight");
  CTavrinLightSource* source = CTavrinLightSource::Create(document);
  CTavrinLightSource* other = CTavrinLightSource::Create(document);
  EXPECT_EQ(source->GetLight(), nullptr);
  EXPECT_EQ(source->GetLightID().GetIndex(), 0u);

  source->SetLight(first);
  other->SetLight(first);
  EXPECT_EQ(source->GetLight(), first);
  EXPECT_FALSE(source->GetLightID().IsHolderHidden());
  EXPECT_EQ(first->GetUsers(), (std::set<CTavrinID>{source->GetID(), other->GetID()}));

  source->SetLight(second);
  EXPECT_EQ(source->GetLight(), second);
  EXPECT_EQ(first->GetUsers(), std::set<CTavrinID>{other->GetID()});
  EXPECT_EQ(second->GetUsers(), std::set<CTavrinID>{source->GetID()});

  source->SetLight(nullptr);
  EXPECT_EQ(source->GetLight(), nullptr);
  EXPECT_EQ(source->GetLightID().GetIndex(), 0u);
  EXPECT_TRUE(second->GetUsers().empty());
}

}  // namespace
}  // namespace Tavrin
