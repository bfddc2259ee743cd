/*
 * Collects what a scene writes: every node below the root in depth-first pre-order, the distinct
 * materials and textures they use, and for each mesh node a MeshContent. A MeshContent holds the
 * mesh's polygon corners, normals, UVs and per-polygon material and texture ids, and the distinct
 * texture–material pairs its polygons tie together are gathered alongside. GatherSceneContent
 * walks the tree with an explicit stack and calls GatherMesh for each node whose attribute is a
 * Mesh. The first mesh with a layer mode the writer does not handle stops the walk with a message
 * in error. Mesh arrays are viewed in place when they can be written unchanged, and are copied
 * into the MeshContent's storage vectors only when polygons are dropped or ids are clamped.
 */
#include "platform/fbx/scene_content.h"

#include <algorithm>
#include <set>

#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/scene.h"

namespace Tavrin::Platform::Fbx {
namespace {

// A linear scan that keeps first-seen order.
template <typename T>
void AppendOnce(std::vector<T>& list, T item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

bool CheckModes(const LayerElement* element, MappingMode mapping, ReferenceMode reference,
                const char* what, const Mesh& mesh, std::string& error) {
  // A missing element passes; a present one must use exactly the one mapping and reference pair
  // given.
  if (!element || (element->GetMappingMode() == mapping &&
                   element->GetReferenceMode() == reference)) {
    return true;
  }
  error = std::string("the ") + what + " of mesh \"" + mesh.GetName() +
          "\" use a mapping or reference mode that the writer does not write";
  return false;
}

// Per kept polygon, the entry of `ids` at its original position, or -1 where that is missing or
// not below `limit`. `kept` lists the kept polygons, null when every polygon is kept. Views `ids`
// when nothing needs changing.
void PerPolygon(std::span<const int> ids, const std::vector<int>* kept, int polygonCount,
                int limit, std::vector<std::int32_t>& storage, std::span<const std::int32_t>& out) {
  // Example: with 3 polygons and limit 2, ids {0,-1,1} are viewed as they are, while ids {0,5,1}
  // go to storage as {0,-1,1}.
  if (!kept && static_cast<int>(ids.size()) == polygonCount &&
      std::all_of(ids.begin(), ids.end(), [limit](int id) { return id >= -1 && id < limit; })) {
    out = ids;
    return;
  }
  const std::size_t keptCount = kept ? kept->size() : static_cast<std::size_t>(polygonCount);
  storage.resize(keptCount);
  for (std::size_t i = 0; i < keptCount; ++i) {
    const std::size_t original = kept ? static_cast<std::size_t>((*kept)[i]) : i;
    // An id array shorter than the polygon count gives -1 for the missing tail.
    const int id = original < ids.size() ? ids[original] : -1;
    storage[i] = id >= 0 && id < limit ? id : -1;
  }
  out = storage;
}

bool GatherMesh(const Mesh& mesh, const Node& node, SceneContent& content, std::string& error) {
  // Only layer 0 is read; a mesh without layers is written with corners only.
  const Layer* layer = mesh.GetLayer(0);
  const LayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
  const LayerElementUV* uvs = layer ? layer->GetUVs() : nullptr;
  const LayerElementTexture* textures = layer ? layer->GetDiffuseTextures() : nullptr;
  const LayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
  if (!CheckModes(normals, MappingMode::ByControlPoint, ReferenceMode::Direct, "normals", mesh,
                  error) ||
      !CheckModes(uvs, MappingMode::ByControlPoint, ReferenceMode::Direct, "texture coordinates",
                  mesh, error) ||
      !CheckModes(textures, MappingMode::ByPolygon, ReferenceMode::IndexToDirect, "textures",
                  mesh, error) ||
      !CheckModes(materials, MappingMode::ByPolygon, ReferenceMode::IndexToDirect, "materials",
                  mesh, error)) {
    return false;
  }

  MeshContent m;
  m.mesh = &mesh;
  m.node = &node;
  const int controlPoints = mesh.GetControlPointsCount();
  // A corner is inside when, taken as unsigned, it is below the count: negative ones wrap past it.
  const auto limit = static_cast<std::uint32_t>(controlPoints);
  const std::span<const std::int32_t> corners = mesh.EncodedCorners();
  const std::span<const std::uint32_t> starts = mesh.PolygonStarts();
  const int polygonCount = mesh.GetPolygonCount();
  // Polygons without corners or with one outside the control points are left out. The list of
  // kept polygons and a copy of the corners are made only once the first polygon is left out.
  std::vector<int> kept;
  bool allKept = true;
  const std::int32_t* const cornerData = corners.data();
  const std::uint32_t* const startData = starts.data();
  for (int p = 0; p < polygonCount; ++p) {
    const std::size_t begin = startData[p];
    // Polygon p spans from its start up to the next polygon's start; the last polygon runs to the
    // end of the corners.
    const std::size_t end = p + 1 < polygonCount ? startData[p + 1] : corners.size();
    bool inside = begin != end;
    if (inside) {
      // The last corner of a polygon is stored complemented, so it is decoded before the range
      // check; for example, index 3 is stored as -4. The earlier corners are checked as they are.
      inside = static_cast<std::uint32_t>(~cornerData[end - 1]) < limit;
      for (std::size_t k = begin; k + 1 < end; ++k) inside &= static_cast<std::uint32_t>(cornerData[k]) < limit;
    }
    // While every polygon so far is kept, nothing is copied.
    if (inside && allKept) continue;
    if (allKept) {
      allKept = false;
      kept.reserve(polygonCount);
      // At the first dropped polygon, the earlier ones are back-filled as kept, and their corners
      // are copied as one block because polygons are contiguous. For example, with starts {0,3,6}
      // and polygon 2 bad, kept becomes {0,1} and storage gets corners [0,6).
      for (int q = 0; q < p; ++q) kept.push_back(q);
      m.polygonVertexIndexStorage.reserve(corners.size());
      m.polygonVertexIndexStorage.assign(corners.begin(), corners.begin() + begin);
    }
    if (!inside) continue;
    kept.push_back(p);
    m.polygonVertexIndexStorage.insert(m.polygonVertexIndexStorage.end(), corners.begin() + begin,
                                       corners.begin() + end);
  }
  if (allKept) {
    m.polygonVertexIndex = corners;
    m.polygonCount = polygonCount;
  } else {
    m.polygonVertexIndex = m.polygonVertexIndexStorage;
    m.polygonCount = static_cast<int>(kept.size());
  }
  const std::vector<int>* keptList = allKept ? nullptr : &kept;

  // Normals and UVs are taken only with exactly one value per control point, and are otherwise
  // dropped without an error. They are indexed by control point, so dropping polygons leaves them
  // whole.
  if (normals && normals->GetDirectArray().GetCount() == controlPoints && controlPoints > 0) {
    m.normals = normals->GetDirectArray().Values();
    m.normalsName = normals->GetName();
  }
  if (uvs && uvs->GetDirectArray().GetCount() == controlPoints && controlPoints > 0) {
    m.uvs = uvs->GetDirectArray().Values();
    m.uvsName = uvs->GetName();
  }
  if (materials) {
    m.hasMaterials = true;
    m.materialsName = materials->GetName();
    // The limit is the node's material count, so ids beyond the node's list become -1.
    PerPolygon(materials->GetIndexArray().Values(), keptList, polygonCount, node.GetMaterialCount(),
               m.materialIdStorage, m.materialIds);
  }
  if (textures) {
    m.hasTextures = true;
    m.texturesName = textures->GetName();
    // Null entries stay in textureDirect so that positions still match the index array; only
    // non-null ones reach content.textures.
    for (const Texture* t : textures->GetDirectArray().Values()) {
      m.textureDirect.push_back(t);
      if (t) AppendOnce(content.textures, t);
    }
    PerPolygon(textures->GetIndexArray().Values(), keptList, polygonCount,
               static_cast<int>(m.textureDirect.size()), m.textureIdStorage, m.textureIds);
    // A polygon showing a texture with a material ties the two together.
    if (m.hasMaterials) {
      std::set<std::pair<int, int>> seen;
      // last skips runs of the same pair without a set lookup, seen removes repeats within this
      // mesh, and AppendOnce removes repeats across meshes.
      std::pair<int, int> last{-1, -1};
      const std::int32_t* const textureIds = m.textureIds.data();
      const std::int32_t* const materialIds = m.materialIds.data();
      // Both id spans hold exactly m.polygonCount entries, since PerPolygon sizes them by the kept
      // polygons.
      for (int i = 0; i < m.polygonCount; ++i) {
        const std::pair<int, int> pair{textureIds[i], materialIds[i]};
        if (pair == last || pair.first < 0 || pair.second < 0 ||
            !m.textureDirect[pair.first]) {
          continue;
        }
        last = pair;
        if (seen.insert(pair).second) {
          // pair.second is below the node's material count because of the PerPolygon limit, so
          // GetMaterial is in range.
          AppendOnce(content.textureMaterials,
                     {m.textureDirect[pair.first], node.GetMaterial(pair.second)});
        }
      }
    }
  }
  // Moving m keeps its storage vectors' buffers, so the spans that point into them stay valid.
  content.meshes.push_back(std::move(m));
  return true;
}

}  // namespace

bool GatherSceneContent(const Scene& scene, SceneContent& content, std::string& error) {
  // Reset first, so nothing from an earlier call remains.
  content = SceneContent();
  std::vector<const Node*> pending;
  const Node* root = scene.GetRootNode();
  // Children are pushed in reverse so the first one pops first. For example, root children A and
  // B, with C under A, give the order A, C, B.
  for (int i = root->GetChildCount() - 1; i >= 0; --i) pending.push_back(root->GetChild(i));
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    content.nodes.push_back(node);
    for (int i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    for (int i = 0; i < node->GetMaterialCount(); ++i) {
      AppendOnce(content.materials, static_cast<const PhongMaterial*>(node->GetMaterial(i)));
    }
    // The cast answers null both for other attribute types and for no attribute.
    if (const auto* mesh = dynamic_cast<const Mesh*>(node->GetNodeAttribute())) {
      // On failure, content keeps whatever was gathered before this mesh.
      if (!GatherMesh(*mesh, *node, content, error)) return false;
    }
  }
  return true;
}

}  // namespace Tavrin::Platform::Fbx
