#include "platform/fbx/scene_content.h"

#include <algorithm>
#include <set>

#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/scene.h"

namespace Tavrin::Platform::Fbx {
namespace {

template <typename T>
void AppendOnce(std::vector<T>& list, T item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

bool CheckModes(const LayerElement* element, MappingMode mapping, ReferenceMode reference,
                const char* what, const Mesh& mesh, std::string& error) {
  if (!element || (element->GetMappingMode() == mapping &&
                   element->GetReferenceMode() == reference)) {
    return true;
  }
  error = std::string("the ") + what + " of mesh \"" + mesh.GetName() +
          "\" use a mapping or reference mode that the writer does not write";
  return false;
}

// Per kept polygon, the entry of `ids` at its original position, or -1 where that is missing or
// not below `limit`. Views `ids` when nothing needs changing.
void PerPolygon(std::span<const int> ids, const std::vector<int>& kept, int polygonCount,
                int limit, std::vector<std::int32_t>& storage, std::span<const std::int32_t>& out) {
  const bool allKept = static_cast<int>(kept.size()) == polygonCount;
  if (allKept && static_cast<int>(ids.size()) == polygonCount &&
      std::all_of(ids.begin(), ids.end(), [limit](int id) { return id >= -1 && id < limit; })) {
    out = ids;
    return;
  }
  storage.resize(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::size_t original = static_cast<std::size_t>(kept[i]);
    const int id = original < ids.size() ? ids[original] : -1;
    storage[i] = id >= 0 && id < limit ? id : -1;
  }
  out = storage;
}

bool GatherMesh(const Mesh& mesh, const Node& node, SceneContent& content, std::string& error) {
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
  const std::span<const std::int32_t> corners = mesh.Corners();
  const std::span<const std::uint32_t> starts = mesh.PolygonStarts();
  const int polygonCount = mesh.GetPolygonCount();
  std::vector<int> kept;
  kept.reserve(polygonCount);
  m.polygonVertexIndex.reserve(corners.size());
  for (int p = 0; p < polygonCount; ++p) {
    const std::size_t begin = starts[p];
    const std::size_t end = p + 1 < polygonCount ? starts[p + 1] : corners.size();
    if (begin == end) continue;
    bool inside = true;
    for (std::size_t k = begin; k < end; ++k) {
      if (corners[k] < 0 || corners[k] >= controlPoints) {
        inside = false;
        break;
      }
    }
    if (!inside) continue;
    kept.push_back(p);
    m.polygonVertexIndex.insert(m.polygonVertexIndex.end(), corners.begin() + begin,
                                corners.begin() + end);
    m.polygonVertexIndex.back() = -(m.polygonVertexIndex.back() + 1);
  }
  m.polygonCount = static_cast<int>(kept.size());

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
    PerPolygon(materials->GetIndexArray().Values(), kept, polygonCount, node.GetMaterialCount(),
               m.materialIdStorage, m.materialIds);
  }
  if (textures) {
    m.hasTextures = true;
    m.texturesName = textures->GetName();
    for (const Texture* t : textures->GetDirectArray().Values()) {
      m.textureDirect.push_back(t);
      if (t) AppendOnce(content.textures, t);
    }
    PerPolygon(textures->GetIndexArray().Values(), kept, polygonCount,
               static_cast<int>(m.textureDirect.size()), m.textureIdStorage, m.textureIds);
    // A polygon showing a texture with a material ties the two together.
    if (m.hasMaterials) {
      std::set<std::pair<int, int>> seen;
      std::pair<int, int> last{-1, -1};
      for (int i = 0; i < m.polygonCount; ++i) {
        const std::pair<int, int> pair{m.textureIds[i], m.materialIds[i]};
        if (pair == last || pair.first < 0 || pair.second < 0 ||
            !m.textureDirect[pair.first]) {
          continue;
        }
        last = pair;
        if (seen.insert(pair).second) {
          AppendOnce(content.textureMaterials,
                     {m.textureDirect[pair.first], node.GetMaterial(pair.second)});
        }
      }
    }
  }
  content.meshes.push_back(std::move(m));
  return true;
}

}  // namespace

bool GatherSceneContent(const Scene& scene, SceneContent& content, std::string& error) {
  content = SceneContent();
  std::vector<const Node*> pending;
  const Node* root = scene.GetRootNode();
  for (int i = root->GetChildCount() - 1; i >= 0; --i) pending.push_back(root->GetChild(i));
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    content.nodes.push_back(node);
    for (int i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    for (int i = 0; i < node->GetMaterialCount(); ++i) {
      AppendOnce(content.materials, static_cast<const PhongMaterial*>(node->GetMaterial(i)));
    }
    if (const auto* mesh = dynamic_cast<const Mesh*>(node->GetNodeAttribute())) {
      if (!GatherMesh(*mesh, *node, content, error)) return false;
    }
  }
  return true;
}

}  // namespace Tavrin::Platform::Fbx
