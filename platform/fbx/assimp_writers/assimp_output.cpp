// The module libTavrinAssimpWriters.so: the scene handed to Assimp's 3DS, OBJ and Collada exporters.

#include <assimp/Exporter.hpp>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

#include "platform/errno_text.h"
#include "platform/fbx/assimp_writers_loader.h"
#include "platform/fbx/camera.h"
#include "platform/fbx/light.h"
#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/phong_material.h"
#include "platform/fbx/scene.h"
#include "platform/fbx/scene_content.h"
#include "platform/fbx/texture.h"
#include "platform/fbx/xmatrix.h"

namespace Tavrin::Platform::Fbx {
namespace {

// Degrees-to-radians factor: 90 degrees times pi/180 gives about 1.5708.
constexpr double kRadians = std::numbers::pi / 180.0;

// What went wrong while Assimp wrote through our streams.
struct WriteState {
  // Only the first failure is kept, so the message names the write that went wrong first and not
  // its knock-on failures.
  std::string error;
  void Fail(const std::string& what) {
    if (error.empty()) error = what;
  }
};

// Write-only stream over a FILE owned elsewhere. Each failing write or flush is recorded in the
// shared WriteState instead of being lost inside the exporter.
class CheckedStream : public Assimp::IOStream {
 public:
  // The stream does not close `file`: its owner does.
  CheckedStream(std::FILE* file, std::string path, WriteState& state)
      : file_(file), path_(std::move(path)), state_(state) {}
  // Exporters only write, so reading always yields nothing.
  size_t Read(void*, size_t, size_t) override { return 0; }
  size_t Write(const void* buffer, size_t size, size_t count) override {
    const size_t written = std::fwrite(buffer, size, count, file_);
    // fwrite answers the number of whole elements written; fewer than `count` means a failure,
    // recorded with the errno text.
    if (written != count) state_.Fail("cannot write " + path_ + ": " + ErrnoText(errno));
    return written;
  }
  aiReturn Seek(size_t offset, aiOrigin origin) override {
    // Any origin other than SET or CUR is taken as END.
    const int whence = origin == aiOrigin_SET ? SEEK_SET : origin == aiOrigin_CUR ? SEEK_CUR
                                                                                  : SEEK_END;
    return std::fseek(file_, static_cast<long>(offset), whence) == 0 ? aiReturn_SUCCESS
                                                                     : aiReturn_FAILURE;
  }
  size_t Tell() const override { return static_cast<size_t>(std::ftell(file_)); }
  // Finds the size by seeking to the end and reading the position, then restores the earlier
  // position so later writes continue where they were.
  size_t FileSize() const override {
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long size = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return static_cast<size_t>(size);
  }
  void Flush() override {
    // A buffered write can fail only at the flush, for example on a full disk, so the flush result
    // is checked too.
    if (std::fflush(file_) != 0) state_.Fail("cannot write " + path_ + ": " + ErrnoText(errno));
  }

 private:
  std::FILE* file_;
  std::string path_;
  WriteState& state_;
};

// Hands Assimp the already open main file and the program's side files for the others, noting every
// failure.
class CheckedIOSystem : public Assimp::IOSystem {
 public:
  // Keeps references to `sideFiles` and `state`, so both must outlive the exporter that owns this
  // handler.
  CheckedIOSystem(std::FILE* mainFile, std::string mainPath, SideFiles& sideFiles, WriteState& state)
      : mainFile_(mainFile), mainPath_(std::move(mainPath)), sideFiles_(sideFiles), state_(state) {}
  bool Exists(const char* path) const override {
    struct stat info;
    return ::stat(path, &info) == 0;
  }
  char getOsSeparator() const override { return '/'; }
  // The mode is ignored. The main path is matched by exact string and gets a stream over the
  // caller's open file. Any other path, such as the OBJ material library, is opened through
  // SideFiles.
  Assimp::IOStream* Open(const char* path, const char* /*mode*/) override {
    if (mainPath_ == path) return new CheckedStream(mainFile_, mainPath_, state_);
    std::string error;
    std::FILE* file = sideFiles_.Open(path, error);
    // A side file that cannot be opened is recorded, and null is handed back so the exporter
    // reports a failure.
    if (!file) {
      state_.Fail(error);
      return nullptr;
    }
    return new CheckedStream(file, path, state_);
  }
  // Only the stream wrapper is deleted; CheckedStream never closes the FILE it wraps.
  void Close(Assimp::IOStream* stream) override { delete stream; }

 private:
  std::FILE* mainFile_;
  std::string mainPath_;
  SideFiles& sideFiles_;
  WriteState& state_;
};

// Builds the node's local 4x4 matrix as T * R * S, with R replaced by R * Rpost^-1 when a
// post-rotation applies.
aiMatrix4x4 LocalMatrix(const Node& node) {
  double r[3][3];
  RotationFromEuler(node.GetLclRotation(), r);
  // The post-rotation is used only when rotation is active and the post-rotation is not all zero,
  // which leaves a zero post-rotation as the identity.
  if (node.GetRotationActive() && node.GetPostRotation() != Double3{}) {
    double post[3][3];
    RotationFromEuler(node.GetPostRotation(), post);
    double product[3][3] = {};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // Indexing post[j][k] multiplies by the transpose, and a rotation's transpose is its
        // inverse.
        for (int k = 0; k < 3; ++k) product[i][j] += r[i][k] * post[j][k];  // r * post^T
      }
    }
    std::memcpy(r, product, sizeof r);
  }
  const Double3 t = node.GetLclTranslation();
  const Double3 s = node.GetLclScaling();
  const double scale[3] = {s.x, s.y, s.z};
  aiMatrix4x4 m;
  // Pointers to the first three rows let the loops fill the matrix by index. The fourth row keeps
  // the identity values that aiMatrix4x4's default constructor sets.
  ai_real* cells[3][4] = {{&m.a1, &m.a2, &m.a3, &m.a4},
                          {&m.b1, &m.b2, &m.b3, &m.b4},
                          {&m.c1, &m.c2, &m.c3, &m.c4}};
  const double translation[3] = {t.x, t.y, t.z};
  for (int i = 0; i < 3; ++i) {
    // Multiplying column j by scale[j] gives R * S: a scaling of (2, 1, 1) doubles the first
    // column only.
    for (int j = 0; j < 3; ++j) *cells[i][j] = static_cast<ai_real>(r[i][j] * scale[j]);
    *cells[i][3] = static_cast<ai_real>(translation[i]);
  }
  return m;
}

// Scales each channel by `factor`: (1, 0.5, 0) with 0.5 gives (0.5, 0.25, 0).
aiColor3D Color(const Double3& c, double factor = 1.0) {
  return aiColor3D(static_cast<float>(c.x * factor), static_cast<float>(c.y * factor),
                   static_cast<float>(c.z * factor));
}

aiMaterial* ConvertMaterial(const PhongMaterial& material, const Texture* texture) {
  auto* out = new aiMaterial();
  const aiString name(material.GetName());
  out->AddProperty(&name, AI_MATKEY_NAME);
  const aiColor3D emissive = Color(material.GetEmissiveColor());
  const aiColor3D ambient = Color(material.GetAmbientColor());
  const aiColor3D diffuse = Color(material.GetDiffuseColor());
  const aiColor3D specular = Color(material.GetSpecularColor());
  out->AddProperty(&emissive, 1, AI_MATKEY_COLOR_EMISSIVE);
  out->AddProperty(&ambient, 1, AI_MATKEY_COLOR_AMBIENT);
  out->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
  out->AddProperty(&specular, 1, AI_MATKEY_COLOR_SPECULAR);
  // Opacity is the complement of transparency: a transparency factor of 0.25 gives an opacity of
  // 0.75.
  const float opacity = static_cast<float>(1.0 - material.GetTransparencyFactor());
  out->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
  const int shading = aiShadingMode_Phong;
  out->AddProperty(&shading, 1, AI_MATKEY_SHADING_MODEL);
  // A texture is referenced only when it has a file name. Its relative name is stored so the
  // output refers to the file beside it.
  if (texture && !texture->GetFileName().empty()) {
    const aiString path(texture->GetRelativeFileName());
    out->AddProperty(&path, AI_MATKEY_TEXTURE_DIFFUSE(0));
  }
  return out;
}

// Collects the Assimp objects while the scene is converted; ExportWithAssimp later moves the
// vectors into the scene. Materials are converted first, in the order of content.materials, so an
// index into `materials` matches the same index there. The default material, when needed, comes
// after them.
struct Builder {
  const SceneContent& content;
  std::vector<aiMesh*> meshes;
  std::vector<aiMaterial*> materials;
  std::vector<aiCamera*> cameras;
  std::vector<aiLight*> lights;
  // -1 until DefaultMaterial creates the shared default.
  int defaultMaterial = -1;
  // Filled by ConvertMesh and read by ConvertNode, so every mesh must be converted before the
  // nodes.
  std::map<const Node*, std::vector<unsigned>> nodeMeshes;

  // Creates the default material on the first call only; later calls answer the same index.
  int DefaultMaterial() {
    if (defaultMaterial < 0) {
      auto* m = new aiMaterial();
      const aiString name("DefaultMaterial");
      m->AddProperty(&name, AI_MATKEY_NAME);
      defaultMaterial = static_cast<int>(materials.size());
      materials.push_back(m);
    }
    return defaultMaterial;
  }

  void ConvertMesh(const MeshContent& m) {
    // Polygons grouped by their node material index (-1 for none), each group one mesh.
    std::map<int, std::vector<int>> groups;  // material -> polygon start offsets
    // A negative entry in polygonVertexIndex marks a polygon's last corner. For example,
    // [0,1,-3,2,3,4,-6] gives starts {0,3} and ends {2,6}.
    std::vector<int> starts;  // the first and last corner of each polygon
    std::vector<int> ends;
    starts.reserve(m.polygonCount);
    ends.reserve(m.polygonCount);
    for (int i = 0, start = 0; i < static_cast<int>(m.polygonVertexIndex.size()); ++i) {
      if (m.polygonVertexIndex[i] < 0) {
        starts.push_back(start);
        ends.push_back(i);
        start = i + 1;
      }
    }
    // Each polygon goes to the group of its material index, or to -1 without materials. The map
    // orders the groups, so the -1 group comes first.
    for (int p = 0; p < m.polygonCount; ++p) {
      groups[m.hasMaterials ? m.materialIds[p] : -1].push_back(p);
    }
    // Each face corner gets a vertex of its own: Assimp takes a scene without
    // AI_SCENE_FLAGS_NON_VERBOSE_FORMAT to be laid out so, and with the flag its exporter first
    // rebuilds the meshes with room for three corners a face, which polygons overrun. The exporter
    // joins identical vertices again where the format shares them (see WriteWithAssimp).
    const std::span<const Double3> points = m.mesh->ControlPoints();
    for (const auto& [material, polygons] : groups) {
      auto* out = new aiMesh();
      out->mName = aiString(m.mesh->GetName());
      unsigned corners = 0;
      // Total corners of the group: a triangle and a quad give 3 + 4 = 7 vertices.
      for (int p : polygons) corners += static_cast<unsigned>(ends[p] - starts[p] + 1);
      out->mNumVertices = corners;
      out->mVertices = new aiVector3D[corners];
      if (!m.normals.empty()) out->mNormals = new aiVector3D[corners];
      if (!m.uvs.empty()) {
        out->mTextureCoords[0] = new aiVector3D[corners];
        out->mNumUVComponents[0] = 2;
      }
      out->mNumFaces = static_cast<unsigned>(polygons.size());
      out->mFaces = new aiFace[polygons.size()];
      unsigned vertex = 0;
      for (std::size_t f = 0; f < polygons.size(); ++f) {
        const int start = starts[polygons[f]];
        const int end = ends[polygons[f]];
        aiFace& face = out->mFaces[f];
        face.mNumIndices = static_cast<unsigned>(end - start + 1);
        face.mIndices = new unsigned[face.mNumIndices];
        for (int k = start; k <= end; ++k, ++vertex) {
          const int raw = m.polygonVertexIndex[k];
          // A negative index encodes -(v+1): -3 decodes to control point 2.
          const std::size_t v = static_cast<std::size_t>(raw < 0 ? -raw - 1 : raw);
          face.mIndices[k - start] = vertex;
          const Double3& p = points[v];
          out->mVertices[vertex] = aiVector3D(ai_real(p.x), ai_real(p.y), ai_real(p.z));
          if (out->mNormals) {
            // Normals and coordinates are indexed by control point, not by corner, so every corner
            // of one point gets the same normal and UV.
            const Double3& n = m.normals[v];
            out->mNormals[vertex] = aiVector3D(ai_real(n.x), ai_real(n.y), ai_real(n.z));
          }
          if (out->mTextureCoords[0]) {
            const Double2& uv = m.uvs[v];
            out->mTextureCoords[0][vertex] = aiVector3D(ai_real(uv.x), ai_real(uv.y), 0);
          }
        }
        // Primitive types add up across faces, so a mesh holding triangles and quads is flagged as
        // both TRIANGLE and POLYGON.
        out->mPrimitiveTypes |= face.mNumIndices == 1   ? aiPrimitiveType_POINT
                                : face.mNumIndices == 2 ? aiPrimitiveType_LINE
                                : face.mNumIndices == 3 ? aiPrimitiveType_TRIANGLE
                                                        : aiPrimitiveType_POLYGON;
      }
      if (material >= 0) {
        const PhongMaterial* phong = m.node->GetMaterial(material);
        // Finds the material by pointer in content.materials; because builder.materials follows
        // that order, the offset is the Assimp material index.
        const auto it = std::find(content.materials.begin(), content.materials.end(), phong);
        out->mMaterialIndex = static_cast<unsigned>(it - content.materials.begin());
      } else {
        out->mMaterialIndex = static_cast<unsigned>(DefaultMaterial());
      }
      // The index is taken before the push, so it is the position the new mesh gets.
      nodeMeshes[m.node].push_back(static_cast<unsigned>(meshes.size()));
      meshes.push_back(out);
    }
  }

  // Converts the node and, recursively, its children; each child gets `out` as its parent.
  aiNode* ConvertNode(const Node& node, aiNode* parent) {
    auto* out = new aiNode(node.GetName());
    out->mParent = parent;
    out->mTransformation = LocalMatrix(node);
    const auto found = nodeMeshes.find(&node);
    if (found != nodeMeshes.end()) {
      out->mNumMeshes = static_cast<unsigned>(found->second.size());
      out->mMeshes = new unsigned[found->second.size()];
      std::copy(found->second.begin(), found->second.end(), out->mMeshes);
    }
    // The attribute's type names its class exactly (only the manager makes attributes, and cameras
    // and lights have no subclasses), which spares the module the classes' type information.
    const NodeAttribute* attribute = node.GetNodeAttribute();
    // A node without an attribute is treated as a marker and gets neither a camera nor a light.
    const AttributeType type = attribute != nullptr ? attribute->GetAttributeType() : AttributeType::Marker;
    if (type == AttributeType::Camera) {
      const auto* camera = static_cast<const Camera*>(attribute);
      auto* c = new aiCamera();
      c->mName = aiString(node.GetName());
      // Assimp's camera holds the horizontal angle and the aspect; the vertical angle follows.
      c->mHorizontalFOV = static_cast<float>(camera->GetHorizontalFieldOfView() * kRadians);
      c->mAspect = static_cast<float>(camera->GetAspectRatio());
      c->mClipPlaneNear = static_cast<float>(camera->GetNearPlane());
      // The camera looks along +X with +Y up, in the node's local space, which the node's
      // transform then orients.
      c->mLookAt = aiVector3D(1, 0, 0);
      c->mUp = aiVector3D(0, 1, 0);
      cameras.push_back(c);
    } else if (type == AttributeType::Light) {
      const auto* light = static_cast<const Light*>(attribute);
      auto* l = new aiLight();
      l->mName = aiString(node.GetName());
      l->mType = light->GetLightType() == LightType::Directional ? aiLightSource_DIRECTIONAL
                 : light->GetLightType() == LightType::Spot      ? aiLightSource_SPOT
                                                                 : aiLightSource_POINT;
      // Intensity is taken as a percentage: an intensity of 50 halves each channel of the colour.
      l->mColorDiffuse = Color(light->GetColor(), light->GetIntensity() / 100.0);
      l->mColorSpecular = l->mColorDiffuse;
      l->mDirection = aiVector3D(0, -1, 0);
      l->mUp = aiVector3D(0, 0, -1);
      // Inner and outer cones get the same angle, so the spot has no soft edge.
      l->mAngleInnerCone = l->mAngleOuterCone =
          static_cast<float>(light->GetConeAngle() * kRadians);
      l->mAttenuationConstant = 1.0f;
      lights.push_back(l);
    }
    if (node.GetChildCount() > 0) {
      out->mNumChildren = static_cast<unsigned>(node.GetChildCount());
      out->mChildren = new aiNode*[out->mNumChildren];
      for (int i = 0; i < node.GetChildCount(); ++i) {
        out->mChildren[i] = ConvertNode(*node.GetChild(i), out);
      }
    }
    return out;
  }
};

// Sets `count` in every case; an empty list gives a count of 0 and a null array instead of a
// zero-length allocation.
template <typename T>
T** ToArray(const std::vector<T*>& items, unsigned& count) {
  count = static_cast<unsigned>(items.size());
  if (items.empty()) return nullptr;
  T** array = new T*[items.size()];
  std::copy(items.begin(), items.end(), array);
  return array;
}

bool ExportWithAssimp(const Scene& scene, const SceneContent& content, const char* assimpFormatId,
                      std::FILE* file, const std::string& path, SideFiles& sideFiles, std::string& error) {
  // Brace order follows the fields: content, meshes, materials, cameras, lights, defaultMaterial,
  // nodeMeshes.
  Builder builder{content, {}, {}, {}, {}, -1, {}};
  for (const PhongMaterial* material : content.materials) {
    const Texture* texture = nullptr;
    // The first texture paired with this material is used; a material without one gets no texture.
    for (const auto& [t, m] : content.textureMaterials) {
      if (m == material) {
        texture = t;
        break;
      }
    }
    builder.materials.push_back(ConvertMaterial(*material, texture));
  }
  // Meshes are converted before the nodes because ConvertNode looks up their indices in
  // nodeMeshes.
  for (const MeshContent& m : content.meshes) builder.ConvertMesh(m);

  // The aiScene destructor deletes the nodes, meshes, materials, cameras and lights handed to it,
  // so the builder's objects are freed with `out`.
  auto out = std::make_unique<aiScene>();
  const Node* root = scene.GetRootNode();
  // The scene's root node becomes a new root named after the scene, or "RootNode" when it has no
  // name. Its own transform is not carried over, and only its children are converted.
  out->mRootNode = new aiNode(scene.GetName().empty() ? std::string("RootNode") : scene.GetName());
  if (root->GetChildCount() > 0) {
    out->mRootNode->mNumChildren = static_cast<unsigned>(root->GetChildCount());
    out->mRootNode->mChildren = new aiNode*[out->mRootNode->mNumChildren];
    for (int i = 0; i < root->GetChildCount(); ++i) {
      out->mRootNode->mChildren[i] = builder.ConvertNode(*root->GetChild(i), out->mRootNode);
    }
  }
  // A scene with no materials still gets the default one, because exporters expect at least one.
  if (builder.materials.empty()) builder.DefaultMaterial();  // exporters expect one
  out->mMeshes = ToArray(builder.meshes, out->mNumMeshes);
  out->mMaterials = ToArray(builder.materials, out->mNumMaterials);
  out->mCameras = ToArray(builder.cameras, out->mNumCameras);
  out->mLights = ToArray(builder.lights, out->mNumLights);

  WriteState state;
  Assimp::Exporter exporter;
  // The exporter takes ownership of the handler and deletes it; `state` and `sideFiles` stay with
  // this function.
  exporter.SetIOHandler(new CheckedIOSystem(file, path, sideFiles, state));
  // The meshes come unjoined (see ConvertMesh); joining them gives the shared vertices back, so
  // that a mesh is read as one connected surface. The OBJ exporter needs no join: it writes each
  // distinct position, normal and coordinate once by itself.
  const bool threeDs = std::strcmp(assimpFormatId, "3ds") == 0;
  const bool obj = std::strcmp(assimpFormatId, "obj") == 0;
  // 3DS gets Triangulate and JoinIdenticalVertices, OBJ gets neither, and Collada gets the join
  // only.
  const unsigned preprocessing =
      (threeDs ? unsigned{aiProcess_Triangulate} : 0u) |
      (obj ? 0u : unsigned{aiProcess_JoinIdenticalVertices});
  const aiReturn result = exporter.Export(out.get(), assimpFormatId, path, preprocessing);
  if (result != aiReturn_SUCCESS) {
    const char* message = exporter.GetErrorString();
    // A recorded stream error is preferred, because it names the file and the cause. Otherwise the
    // exporter's message is used, or "no reason given" when it gives none.
    error = state.error.empty() ? std::string("the ") + assimpFormatId + " exporter failed: " +
                                      (message && *message ? message : "no reason given")
                                : state.error;
    return false;
  }
  // The exporter can report success after a failed write, for example a short fwrite, so the
  // recorded state still decides.
  if (!state.error.empty()) {
    error = state.error;
    return false;
  }
  return true;
}

}  // namespace
}  // namespace Tavrin::Platform::Fbx

// The module's entry (kWriteWithAssimpEntryName), the only symbol it exports: WriteWithAssimp of
// the loader calls it.
extern "C" __attribute__((visibility("default"))) bool TavrinWriteWithAssimp(
    const Tavrin::Platform::Fbx::Scene& scene, const Tavrin::Platform::Fbx::SceneContent& content,
    const char* assimpFormatId, std::FILE* file, const std::string& path,
    Tavrin::Platform::Fbx::SideFiles& sideFiles, std::string& error) {
  // Forwards to ExportWithAssimp unchanged.
  return Tavrin::Platform::Fbx::ExportWithAssimp(scene, content, assimpFormatId, file, path, sideFiles, error);
}
// Checks at compile time that the entry's signature equals WriteWithAssimpEntry, the type through
// which the loader calls the symbol.
static_assert(std::is_same_v<decltype(TavrinWriteWithAssimp), Tavrin::Platform::Fbx::WriteWithAssimpEntry>);
