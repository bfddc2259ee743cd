/*
 * Implements the grouping node: its constructor passes false to the scene node base, Create enters
 * it in a document, and Clone copies only the name.
 */
#include "model/scene/transform_node.h"

namespace Tavrin {

CTavrinTransformNode::CTavrinTransformNode() : CTavrinSceneNode(false) {}

CTavrinTransformNode* CTavrinTransformNode::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinTransformNode>(document);
}

CTavrinSceneNode* CTavrinTransformNode::Clone(CTavrinDocument* target, bool) {
  CTavrinTransformNode* copy = Create(target);
  copy->SetName(*GetName());
  return copy;
}

}  // namespace Tavrin
