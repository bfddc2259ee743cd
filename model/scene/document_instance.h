#pragma once
// CTavrinDocumentInstance: a scene node that places a whole other document.

#include <map>

#include "model/core/forward.h"
#include "model/scene/scene_node.h"

namespace Tavrin {

// The instanced document's roots behave as if they hung below the instance: walks, box gathering,
// collections and world matrices continue into it. The instance names its document by UUID and
// looks it up anew on every use; a nil or unknown UUID means no document, and every step that
// concerns the document is then skipped.
//
// Behavior and limitations:
// - Hiding the last visible instance of a document hides the document's visible roots (marking them
//   auto-hidden); showing any instance shows them again.
// - A deep copy copies the instanced document once for the whole process: every deep copy of any
//   instance of it names that one copy.
// - Documents that instance each other in a cycle: every walk stops at a document already on its
//   current path, which contributes nothing the second time; a deep copy of a cycle copies each
//   document once and its copies instance each other as the originals do.
// - The destructor does not leave the instanced document's instancer set; the stale handle there
//   no longer resolves.
// - The record: the scene-node record, then the document UUID as text. Load maps a set UUID to the
//   registry's fresh one for it and does not enter any instancer set.
class CTavrinDocumentInstance : public CTavrinSceneNode {
 public:
  CTavrinDocumentInstance();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinDocumentInstance* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kDocumentInstance; }
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // The scene node's hiding; then, with a document: showing shows its auto-hidden roots, and hiding
  // hides its visible roots when every instance of it is hidden.
  void SetHidden(bool hidden) override;
  // Nothing for a hidden or suppressed instance. The children's boxes, then (unless the flags hold
  // 0x800) the boxes of the instanced document's roots; the caller moves them all by this
  // instance's transform. A document already being gathered on the way down adds nothing again.
  void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) override;
  // A new instance in `target` with this one's name, naming the same document. With `deep` it names
  // the document's copy instead (made by CTavrinDocument::CopyDocument the first time any instance
  // of the document is copied deeply, then reused for the whole process).
  CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep) override;
  // Remaps the instanced document once for the whole process (RemapCopiedDocument with `mask`), unless
  // it was copied from: the original of a deep copy is never remapped this way. `document` is not
  // used.
  void RemapAfterClone(CTavrinDocument* document, unsigned mask) override;
  // A new instance in `document` (null: the registry's default document) with this node's name,
  // children handles, parent handle and a clone of its transform (CopyTo), naming the same document
  // without entering its instancer set.
  virtual CTavrinDocumentInstance* CloneInstance(CTavrinDocument* document);

  // Names `document` (null: none): leaves the instancer set of the document named before, when that
  // one is registered, and enters the new document's.
  static void SetDocument(CTavrinDocumentInstance* instance, CTavrinDocument* document);
  // The UUID of the instanced document; nil when there is none.
  const CTavrinUuid& GetDocumentUuid() const { return document_; }
  // The instanced document, looked up in the registry; null when there is none.
  CTavrinDocument* GetInstancedDocument() const;

  // The process-wide document copy map: a deeply copied document to its copy, and a remapped copy to
  // itself. It only grows.
  static std::map<CTavrinUuid, CTavrinUuid>& GetDocumentCopyMap();

 private:
  CTavrinUuid document_;
};

}  // namespace Tavrin
