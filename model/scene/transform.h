#pragma once
// CTavrinTransform: the placement of scene nodes.

#include <set>

#include "model/core/forward.h"
#include "model/core/entity.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

// A matrix shared by every scene node whose transform handle names it.
//
// Behavior and limitations:
// - The first matrix is the placement that every consumer uses; the second matrix is only saved and
//   loaded.
// - The users set holds the handles of the nodes that use the transform; the user count is changed
//   only by CTavrinSceneNode::SetTransform, which keeps both in step. AddUser and RemoveUser leave
//   the count alone.
// - The record: the entity record, the matrix, the second matrix (from revision 10009), Int(user
//   count), Int(n) and the n user handles that are set, in set order.
class CTavrinTransform : public CTavrinEntity {
 public:
  // A new identity transform entered into `document` (null: the registry's current document).
  static CTavrinTransform* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kTransform; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kTransform; }
  bool Save(CTavrinArchiveBase& archive) override;
  // Reads the user count as stored and adds the handles read to the users already present.
  bool Load(CTavrinArchiveBase& archive) override;

  // A new transform in `document` (null: the registry's default document) with this transform's
  // name and first matrix; the second matrix is the identity and it has no users.
  CTavrinTransform* CloneInto(CTavrinDocument* document);

  const CTavrinMatrix& GetMatrix() const { return matrix_; }
  void SetMatrix(const CTavrinMatrix& matrix) { matrix_ = matrix; }
  const CTavrinMatrix& GetSecondMatrix() const { return secondMatrix_; }
  void SetSecondMatrix(const CTavrinMatrix& matrix) { secondMatrix_ = matrix; }
  // matrix = matrix x other's matrix, unless other is null or its matrix is the identity; answers
  // this.
  CTavrinTransform* PostMultiply(const CTavrinTransform* other);

  // Null or an entity that is in no document changes nothing; a user is listed once.
  void AddUser(CTavrinEntity* user);
  void RemoveUser(CTavrinEntity* user);
  const CTavrinIDSet& GetUsers() const { return users_; }
  int GetUserCount() const { return userCount_; }

 private:
  friend class CTavrinSceneNode;

  CTavrinMatrix matrix_;
  CTavrinMatrix secondMatrix_;
  int userCount_ = 0;
  CTavrinIDSet users_;
};

}  // namespace Tavrin
