#pragma once
// CTavrinEntity: the base of every object a document holds.

#include <cstddef>
#include <cstdint>
#include <new>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/core/forward.h"
#include "model/core/data_members_manager.h"
#include "model/core/id.h"
#include "model/core/referrer_set.h"

namespace Tavrin {

// One bit per entity class: the key of a document's entity lists and of handle resolution. Masks of
// these codes select groups of classes.
namespace EntityType {
inline constexpr int k3DObject = 0x1;
inline constexpr int kCamera = 0x2;
inline constexpr int kMaterial = 0x4;
inline constexpr int kGeometry = 0x8;
inline constexpr int kPolygonsTable = 0x10;
inline constexpr int kTextureCoordinatesTable = 0x20;
inline constexpr int kTransform = 0x40;
inline constexpr int kVerticiesNormalsTable = 0x80;
inline constexpr int kVerticiesTable = 0x100;
inline constexpr int kImage = 0x200;
inline constexpr int kTransformNode = 0x400;
inline constexpr int kDocumentInstance = 0x800;
inline constexpr int kDecal = 0x1000;
inline constexpr int kLight = 0x2000;
inline constexpr int kBSpline = 0x4000;
inline constexpr int kLightSource = 0x8000;
inline constexpr int kChar3D = 0x10000;
inline constexpr int kString3D = 0x20000;
inline constexpr int kString3DInfo = 0x40000;
inline constexpr int kMaterialGroup = 0x80000;

inline constexpr int kCount = 20;
// True for exactly the twenty codes above.
constexpr bool IsEntityType(int code) { return code > 0 && code <= kMaterialGroup && (code & (code - 1)) == 0; }
}  // namespace EntityType

// The type names of the entity classes (GetTypeName), each known by a code that fits in a byte, so
// that an entity can keep the type name it entered its document with.
namespace TypeName {
enum Code : std::uint8_t {
  kUnknown,
  k3DGeom,
  kPart,
  kAssembly,
  kTransform,
  kNode,
  kMaterial,
  kMaterialGroup,
  kDecal,
  kBSpline,
  k3DChar,
  k3DString,
  kString3DInfo,
  kLightSource,
  kLight,
  kCount
};
// "UnKnown", "3DGeom", "Part", "Assembly", "Transform", "Node", "Material", "MaterialGroup", "Decal",
// "BSPLINE", "3DChar", "3DString", "String3DInfo", "Light Source", "Light".
std::u16string_view Text(Code code);
}  // namespace TypeName

// Behavior and limitations:
// - Always named. Entering a document (RegisterInDocument) gives the entity the next index of its type
//   and, when its name is empty, the name type name + "~" + index ("3DGeom~1"): the type name and
//   index of that moment, whatever the entity's kind or index later becomes. The text is built when a
//   caller first reads the name (a deferred name), so that the many names no one reads cost nothing.
// - Owned by its document's list and destroyed when the document is cleared; the destructor unsets
//   every handle that caches the entity (its referrers), so that none of them dangles.
// - The record: the data-members record (name, data flag), the own handle (Int index, String document
//   UUID, Int type) and the hidden flag (Bool). Before revision 10022 the name followed the handle
//   and the hidden flag as a String, and the data-members record was absent.
class CTavrinEntity : public CTavrinDataMembersManager {
 public:
  CTavrinEntity();
  // Copies the data-members part (the name included); the copy is in no document and has no
  // referrers.
  CTavrinEntity(const CTavrinEntity& source);
  CTavrinEntity& operator=(const CTavrinEntity&) = delete;

  // Entities are owned by their document's lists, never by a count: holding one by CTavrinRef or
  // releasing it with ReleaseReference does not compile.
  void AddReference() = delete;

  // Every entity object lives in CTavrinEntityPool rather than in a heap block of its own.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;
  // The pool's slots are aligned to 16 bytes only, so an entity class that needs more must not be
  // made: for `class alignas(64) Wide : public CTavrinGeometry`, `new Wide` (CreateIn<Wide>) and
  // Wide's deleting destructor pick these deleted aligned forms and do not compile, where they would
  // otherwise land on a 16-byte slot.
  static void* operator new(std::size_t size, std::align_val_t alignment) = delete;
  static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept = delete;

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // Index 0 is "Name" (String); the count is 1.
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

  virtual int GetType() const = 0;
  // This entity as a scene node; null for the classes that are not scene nodes. Walks over children
  // handles ask it for every node, where a dynamic_cast would search the class hierarchy.
  virtual CTavrinSceneNode* AsSceneNode() { return nullptr; }
  // The code of the type name; the classes that have one of their own answer it.
  virtual TypeName::Code GetTypeNameCode() const;  // kUnknown
  CTavrinString GetTypeName() const;  // the text of GetTypeNameCode
  // Stores the flag; classes that hold handles also pass the state on to them (SetHolderHidden).
  virtual void SetHidden(bool hidden);

  // Enters the entity into `document` (null: the registry's current document, made when none is).
  // An entity whose type the document does not accept keeps index 0 and is named "...~0".
  static void RegisterInDocument(CTavrinEntity* entity, CTavrinDocument* document);
  // RegisterInDocument for an entity just made, which nothing else holds: when memory runs out on
  // the way, the entity is destroyed before std::bad_alloc goes on to the caller.
  static void RegisterNewInDocument(CTavrinEntity* entity, CTavrinDocument* document);

  // A copy of the own handle.
  CTavrinID GetID() const { return id_; }
  bool IsHidden() const { return hidden_; }
  // True while the entity is hidden only because everything that refers to it (or its document's
  // roots as a group) was hidden.
  bool IsAutoHidden() const { return autoHidden_; }
  void SetAutoHidden(bool autoHidden) { autoHidden_ = autoHidden; }

  // Type code, "_", document UUID text, "_", index, in decimal: a key unique across documents.
  CTavrinString GetUniqueKey() const;

  // The handles that cache this entity. A handle already present stays once.
  void AddReferrer(CTavrinID* handle);
  void RemoveReferrer(CTavrinID* handle);
  // Appends the referrers other than the own handle to `referrers`, then the own handle when asked.
  void GetReferrers(std::vector<CTavrinID*>& referrers, bool includeOwn) const;
  // The referrers other than the own handle whose holder-hidden flag is false; kept up to date as
  // handles join, leave and change their flag, so that hiding a holder costs no scan.
  std::size_t GetVisibleHolderCount() const { return visibleHolders_; }

 protected:
  // Only the document that lists an entity destroys it (ClearDocument), never a holder.
  ~CTavrinEntity() override;

  // The default name: the type name kept at registration, "~" and the index of the own handle.
  CTavrinString BuildDeferredName() const override;

 private:
  friend struct CTavrinEntityHandleOrder;
  friend class CTavrinDocument;
  friend class CTavrinID;

  // Adds `sign` (+1 or -1) to the visible-holder count when `handle` is a visible referrer other than
  // the own handle.
  void CountVisibleHolder(const CTavrinID* handle, int sign);
  // `to` takes the place of `from` in the referrer set (a handle that moved). Allocates nothing.
  void MoveReferrer(CTavrinID* from, CTavrinID* to) noexcept;

  // The name, held here rather than in a block of its own (see CTavrinDataMembersManager).
  CTavrinString nameStorage_;
  CTavrinID id_;
  CTavrinReferrerSet referrers_;
  std::size_t visibleHolders_ = 0;
  // The two flags side by side: every entity is 8 bytes smaller than with a padded word each.
  bool hidden_ = false;
  bool autoHidden_ = false;
  // The type name of the default name while that name is deferred. It sits in the padding after the
  // flags, so that no entity grows.
  TypeName::Code defaultNameStem_ = TypeName::kUnknown;
};

// Orders entities by their own handles (type code, document UUID, index), so that a collection of
// entities comes out in the same order in every run, whatever their addresses.
struct CTavrinEntityHandleOrder {
  bool operator()(const CTavrinEntity* a, const CTavrinEntity* b) const { return a->id_ < b->id_; }
};
using CTavrinEntitySet = std::set<CTavrinEntity*, CTavrinEntityHandleOrder>;

// The one body of every entity class's Create: a new T entered into `document` (null: the
// registry's current document). The document's list owns the answer.
template <typename T>
T* CreateIn(CTavrinDocument* document) {
  static_assert(std::is_base_of_v<CTavrinEntity, T>, "CreateIn makes entities only");
  auto* entity = new T();
  CTavrinEntity::RegisterNewInDocument(entity, document);
  return entity;
}

}  // namespace Tavrin
