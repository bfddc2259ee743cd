#include "model/scene/scene_node.h"

namespace Tavrin {

CTavrinSceneNode::CTavrinSceneNode(bool hasGeometry) : geometryHideable_(hasGeometry), hideGeometry_(!hasGeometry) {}

CTavrinSceneNode::~CTavrinSceneNode() { ReleaseBehaviours(behaviours_); }

CTavrinString CTavrinSceneNode::GetTypeName() const {
  switch (kind_) {
    case kPart: return u"Part";
    case kAssembly: return u"Assembly";
    case kTransformKind: return u"Transform";
    default: return u"Node";
  }
}

}  // namespace Tavrin
