#pragma once
// CTavrinDocumentInstance: a scene node that places a whole other document.

#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinDocumentInstance : public CTavrinSceneNode {
 public:
  CTavrinDocumentInstance();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinDocumentInstance* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kDocumentInstance; }
  // Nothing for a hidden or suppressed instance. The children's boxes, then (unless the flags hold
  // 0x800) the boxes of the instanced document's roots; the caller moves them all by this
  // instance's transform. A document met again inside its own instances adds nothing there.
  void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) override;

  // Names `document` (null: none): leaves the instancer set of the document named before, when that
  // one is registered, and enters the new document's.
  static void SetDocument(CTavrinDocumentInstance* instance, CTavrinDocument* document);
  // The UUID of the instanced document; nil when there is none.
  const CTavrinUuid& GetDocumentUuid() const { return document_; }

 private:
  CTavrinUuid document_;
};

}  // namespace Tavrin
