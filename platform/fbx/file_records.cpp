/*
 * Builds the record tree that WriteBinary serialises: header extension, global settings,
 * documents, references, definitions with per-type counts, objects and connections. Objects are
 * one Geometry per gathered mesh, one Model per node, a NodeAttribute for each non-mesh attribute,
 * materials, and a Texture and a Video for each texture. Connections tie each object to its parent
 * by unique id, with 0 standing for the root node. Child lists are reserved from counts computed
 * ahead, so each one is sized once.
 */
#include "platform/fbx/file_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

#include "platform/fbx/camera.h"
#include "platform/fbx/light.h"
#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/phong_material.h"
#include "platform/fbx/scene.h"
#include "platform/fbx/scene_content.h"
#include "platform/fbx/texture.h"

namespace Tavrin::Platform::Fbx {
namespace {

// The id of the video that carries a texture's file, beside the manager's ids.
constexpr std::int64_t kVideoIdOffset = std::int64_t{1} << 40;

// The film width that cameras are written with (the SDK's default), in inches; the film's height
// follows the picture's aspect.
constexpr double kFilmWidthInches = 0.816;
// The aperture mode in which "FieldOfView" is the horizontal angle.
constexpr std::int32_t kApertureModeHorizontal = 1;

// The focal length in millimetres that gives the horizontal angle of view `degrees` on that film;
// 0 for an angle outside (0, 180), which no lens gives, or too small for a finite length.
double FocalLength(double degrees) {
  // The negated test also rejects NaN.
  if (!(degrees > 0.0 && degrees < 180.0)) return 0.0;
  const double halfAngle = degrees * std::numbers::pi / 360.0;
  // The film width in millimetres over twice the tangent of the half angle. A 90° angle gives
  // 0.816 × 25.4 / 2 / tan 45° = 10.36 mm.
  const double length = kFilmWidthInches * 25.4 / 2.0 / std::tan(halfAngle);
  // A tangent small enough to make the quotient overflow gives infinity, which becomes 0 so that
  // no FocalLength entry is written.
  return std::isfinite(length) ? length : 0.0;
}

std::string ObjectName(std::string_view name, std::string_view fileClass) {
  std::string result(name);
  // The explicit length of 2 keeps the embedded zero byte that a C string would end at: "Cube"
  // with class "Model" becomes "Cube", 0x00, 0x01, "Model".
  result.append("\0\1", 2);
  result.append(fileClass);
  return result;
}

// A record of one of the file's objects: its id, its name with the file class, and its subclass.
// `children`: how many nested records the caller adds, so that the list is sized once.
Record ObjectRecord(const char* recordName, std::int64_t id, std::string_view name,
                    std::string_view fileClass, std::string_view subclass, std::size_t children) {
  Record r(recordName);
  r.properties.reserve(3);
  r.children.reserve(children);
  // Three properties in the order id, name with class, subclass, matching the reserve above.
  r.Add(Property::Int64(id)).Add(Property::StringTaken(ObjectName(name, fileClass))).Add(Property::String(subclass));
  return r;
}

// Adds one Properties70 child to a record and fills it with P entries: four texts (name, type,
// label, flags) followed by the values.
class Properties70 {
 public:
  // `expected`: how many entries the caller means to write, so that the list is sized once.
  explicit Properties70(Record& parent, std::size_t expected = 0) : record_(parent.AddChild("Properties70")) {
    // record_ points into the parent's child list. Every caller here writes all of its entries
    // before adding further children to the parent, since a later addition could reallocate that
    // list.
    record_.children.reserve(expected);
  }

  // An entry's four leading texts; `values` is the number of values the caller adds after them.
  Record& P(std::string_view name, std::string_view type, std::string_view label,
            std::string_view flags, std::size_t values) {
    Record& p = record_.AddChild("P");
    p.properties.reserve(4 + values);
    p.Add(Property::String(name)).Add(Property::String(type)).Add(Property::String(label));
    p.Add(Property::String(flags));
    return p;
  }
  void Int(std::string_view name, std::string_view type, std::int32_t value) {
    // Only the type "int" gets the label "Integer"; "enum" and "bool" entries get an empty label.
    // For example, UVSwap becomes "UVSwap", "bool", "", "", 1.
    P(name, type, type == "int" ? "Integer" : "", "", 1).Add(Property::Int32(value));
  }
  void Number(std::string_view name, std::string_view type, std::string_view label,
              std::string_view flags, double value) {
    P(name, type, label, flags, 1).Add(Property::Double(value));
  }
  void Vector(std::string_view name, std::string_view type, std::string_view label,
              std::string_view flags, const Double3& v) {
    P(name, type, label, flags, 3)
        .Add(Property::Double(v.x))
        .Add(Property::Double(v.y))
        .Add(Property::Double(v.z));
  }
  void Text(std::string_view name, std::string_view value) {
    P(name, "KString", "", "", 1).Add(Property::String(value));
  }
  // Each user property becomes a Number entry whose flags are built from its own flags: 'A' when
  // animatable, 'U' when a user property, "AU" for both, and empty for neither.
  void UserProperties(const Object& object) {
    for (const auto& user : object.GetUserProperties()) {
      std::string flags;
      if (user->GetFlag(PropertyFlag::Animatable)) flags += 'A';
      if (user->GetFlag(PropertyFlag::User)) flags += 'U';
      Number(user->GetName(), "Number", user->GetLabel(), flags, user->Get());
    }
  }

 private:
  Record& record_;
};

Record HeaderExtension() {
  Record r("FBXHeaderExtension");
  r.AddChild("FBXHeaderVersion").Add(Property::Int32(1003));
  r.AddChild("FBXVersion").Add(Property::Int32(7400));
  r.AddChild("Creator").Add(Property::String("skpconvert FBX writer"));
  return r;
}

// Nine entries, matching the reserve: the six axis fields, the original up axis with its sign, and
// the unit scale factor.
Record GlobalSettingsRecord(const GlobalSettings& settings) {
  Record r("GlobalSettings");
  r.children.reserve(2);
  r.AddChild("Version").Add(Property::Int32(1000));
  Properties70 p(r, 9);
  const AxisSystem& axes = settings.GetAxisSystem();
  p.Int("UpAxis", "int", axes.UpAxis());
  p.Int("UpAxisSign", "int", axes.UpSign());
  p.Int("FrontAxis", "int", axes.FrontAxis());
  p.Int("FrontAxisSign", "int", axes.FrontSign());
  p.Int("CoordAxis", "int", axes.CoordAxis());
  p.Int("CoordAxisSign", "int", axes.CoordSign());
  p.Int("OriginalUpAxis", "int", settings.GetOriginalUpAxis());
  p.Int("OriginalUpAxisSign", "int", settings.GetOriginalUpAxisSign());
  p.Number("UnitScaleFactor", "double", "Number", "", settings.GetUnitScaleFactor());
  return r;
}

Record Documents(const Scene& scene) {
  Record r("Documents");
  r.AddChild("Count").Add(Property::Int32(1));
  Record& document = r.AddChild("Document");
  document.Add(Property::Int64(scene.GetUniqueId()))
      .Add(Property::String(scene.GetName()))
      .Add(Property::String("Scene"));
  // Root node id 0 is the parent id that BuildFileRecords gives to connections of the root's
  // children.
  document.AddChild("RootNode").Add(Property::Int64(0));
  return r;
}

const char* AttributeClass(AttributeType type) {
  switch (type) {
    case AttributeType::Mesh: return "Mesh";
    case AttributeType::Marker: return "Marker";
    case AttributeType::Camera: return "Camera";
    case AttributeType::Light: return "Light";
  }
  // Reached only for an enumerator the switch does not list.
  return "Marker";
}

Record ModelRecord(const Node& node) {
  const NodeAttribute* attribute = node.GetNodeAttribute();
  // A node without an attribute gets the subclass "Null". The four reserved children are Version,
  // Properties70, Shading and Culling.
  Record r = ObjectRecord("Model", node.GetUniqueId(), node.GetName(), "Model",
                          attribute ? AttributeClass(attribute->GetAttributeType()) : "Null", 4);
  r.AddChild("Version").Add(Property::Int32(232));
  Properties70 p(r, 6 + node.GetUserProperties().size());
  // Readers that follow the SDK apply a post-rotation only while RotationActive is on, others
  // always: on, it means the same to both.
  const bool postRotated = node.GetPostRotation() != Double3{};
  // Written only when it is needed; otherwise the entry is left out entirely.
  if (node.GetRotationActive() || postRotated) p.Int("RotationActive", "bool", 1);
  if (postRotated) {
    p.Vector("PostRotation", "Vector3D", "Vector", "", node.GetPostRotation());
  }
  p.Vector("Lcl Translation", "Lcl Translation", "", "A", node.GetLclTranslation());
  p.Vector("Lcl Rotation", "Lcl Rotation", "", "A", node.GetLclRotation());
  p.Vector("Lcl Scaling", "Lcl Scaling", "", "A", node.GetLclScaling());
  // Written as a number: 1.0 when visible, 0.0 when not.
  p.Number("Visibility", "Visibility", "", "A", node.GetVisibility() ? 1.0 : 0.0);
  p.UserProperties(node);
  r.AddChild("Shading").Add(Property::Bool(true));
  r.AddChild("Culling").Add(Property::String("CullingOff"));
  return r;
}

Record AttributeRecord(const NodeAttribute& attribute) {
  const char* fileClass = AttributeClass(attribute.GetAttributeType());
  // Two children: Properties70 and TypeFlags. BuildFileRecords passes only non-mesh attributes
  // here, since meshes are written as Geometry records.
  Record r = ObjectRecord("NodeAttribute", attribute.GetUniqueId(), attribute.GetName(), "NodeAttribute",
                          fileClass, 2);
  Properties70 p(r, 8 + attribute.GetUserProperties().size());
  if (const auto* camera = dynamic_cast<const Camera*>(&attribute)) {
    // Readers differ in what they take the angles from: "FieldOfView" in the aperture mode with the
    // film's proportions for the other side (the SDK's rule), "FieldOfView" as the horizontal angle
    // whatever the mode with AspectWidth / AspectHeight (Assimp), or the focal length with the film
    // sizes (Blender). All of them are written, and they agree.
    const double horizontal = camera->GetHorizontalFieldOfView();
    const double aspect = camera->GetAspectRatio();
    p.Int("ApertureMode", "enum", kApertureModeHorizontal);
    p.Number("FieldOfView", "FieldOfView", "", "A", horizontal);
    p.Number("NearPlane", "double", "Number", "", camera->GetNearPlane());
    p.Number("FilmWidth", "double", "Number", "", kFilmWidthInches);
    // The film's height follows the aspect: 16:9 gives 0.816 / 1.778 ≈ 0.459 inches.
    p.Number("FilmHeight", "double", "Number", "", kFilmWidthInches / aspect);
    p.Number("AspectWidth", "double", "Number", "", aspect);
    p.Number("AspectHeight", "double", "Number", "", 1.0);
    // Left out when the horizontal angle lies outside (0, 180) or the focal length would not be
    // finite.
    if (const double focalLength = FocalLength(horizontal); focalLength > 0.0) {
      p.Number("FocalLength", "Number", "", "A", focalLength);
    }
  } else if (const auto* light = dynamic_cast<const Light*>(&attribute)) {
    p.Int("LightType", "enum", static_cast<int>(light->GetLightType()));
    p.Vector("Color", "Color", "", "A", light->GetColor());
    p.Number("Intensity", "Number", "", "A", light->GetIntensity());
    // "Cone angle" and "OuterAngle" both take the single cone angle, so the inner and outer cones
    // coincide.
    p.Number("Cone angle", "Number", "", "A", light->GetConeAngle());
    p.Number("OuterAngle", "Number", "", "A", light->GetConeAngle());
  }
  p.UserProperties(attribute);
  r.AddChild("TypeFlags").Add(Property::String(fileClass));
  return r;
}

// Reads an array of Double3 as consecutive doubles, which requires Double3 to be exactly three
// doubles with no padding; 4 points give 12 doubles.
std::span<const double> Flat(std::span<const Double3> values) {
  return {reinterpret_cast<const double*>(values.data()), values.size() * 3};
}
std::span<const double> Flat(std::span<const Double2> values) {
  return {reinterpret_cast<const double*>(values.data()), values.size() * 2};
}

// Adds a layer element: layer index 0, Version, Name and the two mapping texts. The seven reserved
// children are these four plus the three that the texture element adds (BlendMode, TextureAlpha,
// TextureId).
Record& LayerElementRecord(Record& geometry, const char* kind, std::string_view name,
                           const char* mapping, const char* reference) {
  Record& e = geometry.AddChild(kind);
  // The four below and at most three that the caller adds.
  e.children.reserve(7);
  e.Add(Property::Int32(0));
  e.AddChild("Version").Add(Property::Int32(101));
  e.AddChild("Name").Add(Property::String(name));
  e.AddChild("MappingInformationType").Add(Property::String(mapping));
  e.AddChild("ReferenceInformationType").Add(Property::String(reference));
  return e;
}

Record GeometryRecord(const MeshContent& m) {
  // At most: the user properties, three mesh arrays, four layer elements and the layer.
  Record r = ObjectRecord("Geometry", m.mesh->GetUniqueId(), m.mesh->GetName(), "Geometry", "Mesh", 9);
  if (!m.mesh->GetUserProperties().empty()) {
    // A temporary that writes only the user properties, and only when there are some; the geometry
    // itself has no Properties70 entries of its own.
    Properties70(r, m.mesh->GetUserProperties().size()).UserProperties(*m.mesh);
  }
  r.AddChild("Vertices").Add(Property::DoubleArrayView(Flat(m.mesh->ControlPoints())));
  r.AddChild("PolygonVertexIndex").Add(Property::Int32ArrayView(m.polygonVertexIndex));
  r.AddChild("GeometryVersion").Add(Property::Int32(124));

  std::vector<const char*> elements;
  // An element is written only when its data exists, and its kind is remembered so that the Layer
  // below lists exactly the elements that were written.
  if (!m.normals.empty()) {
    LayerElementRecord(r, "LayerElementNormal", m.normalsName, "ByVertice", "Direct")
        .AddChild("Normals")
        .Add(Property::DoubleArrayView(Flat(m.normals)));
    elements.push_back("LayerElementNormal");
  }
  if (!m.uvs.empty()) {
    LayerElementRecord(r, "LayerElementUV", m.uvsName, "ByVertice", "Direct")
        .AddChild("UV")
        .Add(Property::DoubleArrayView(Flat(m.uvs)));
    elements.push_back("LayerElementUV");
  }
  if (m.hasTextures) {
    Record& e =
        LayerElementRecord(r, "LayerElementTexture", m.texturesName, "ByPolygon", "IndexToDirect");
    e.AddChild("BlendMode").Add(Property::String("Translucent"));
    e.AddChild("TextureAlpha").Add(Property::Double(1.0));
    e.AddChild("TextureId").Add(Property::Int32ArrayView(m.textureIds));
    elements.push_back("LayerElementTexture");
  }
  if (m.hasMaterials) {
    LayerElementRecord(r, "LayerElementMaterial", m.materialsName, "ByPolygon", "IndexToDirect")
        .AddChild("Materials")
        .Add(Property::Int32ArrayView(m.materialIds));
    elements.push_back("LayerElementMaterial");
  }
  // A geometry without any layer element gets no Layer record. Each listed element uses TypedIndex
  // 0, matching the index 0 given to every element.
  if (!elements.empty()) {
    Record& layer = r.AddChild("Layer");
    layer.children.reserve(1 + elements.size());
    layer.Add(Property::Int32(0));
    layer.AddChild("Version").Add(Property::Int32(100));
    for (const char* kind : elements) {
      Record& entry = layer.AddChild("LayerElement");
      entry.children.reserve(2);
      entry.AddChild("Type").Add(Property::String(kind));
      entry.AddChild("TypedIndex").Add(Property::Int32(0));
    }
  }
  return r;
}

constexpr double kPhongShininessExponent = 20.0;

Record MaterialRecord(const PhongMaterial& material) {
  // An empty subclass. The four reserved children are Version, ShadingModel, MultiLayer and
  // Properties70.
  Record r = ObjectRecord("Material", material.GetUniqueId(), material.GetName(), "Material", "", 4);
  r.AddChild("Version").Add(Property::Int32(102));
  r.AddChild("ShadingModel").Add(Property::String("phong"));
  r.AddChild("MultiLayer").Add(Property::Int32(0));
  Properties70 p(r, 7 + material.GetUserProperties().size());
  p.Text("ShadingModel", material.GetShadingModel());
  p.Vector("EmissiveColor", "Color", "", "A", material.GetEmissiveColor());
  p.Vector("AmbientColor", "Color", "", "A", material.GetAmbientColor());
  p.Vector("DiffuseColor", "Color", "", "A", material.GetDiffuseColor());
  p.Vector("SpecularColor", "Color", "", "A", material.GetSpecularColor());
  p.Number("TransparencyFactor", "Number", "", "A", material.GetTransparencyFactor());
  // The exponent a Phong surface has when nothing sets it. Written out so that readers without a
  // default of their own (Assimp warns) see the same highlight as those with one.
  p.Number("ShininessExponent", "Number", "", "A", kPhongShininessExponent);
  p.UserProperties(material);
  return r;
}

Record TextureRecord(const Texture& texture, const std::string& relativeFileName) {
  Record r = ObjectRecord("Texture", texture.GetUniqueId(), texture.GetName(), "Texture", "", 7);
  r.AddChild("Type").Add(Property::String("TextureVideoClip"));
  r.AddChild("Version").Add(Property::Int32(202));
  // Copies the id-named property, which is the texture's name with the "Texture" class.
  r.AddChild("TextureName").Add(r.properties[1]);  // the object name once more
  Properties70 p(r, 8 + texture.GetUserProperties().size());
  // Enum and bool entries are written as their integer values.
  p.Int("TextureTypeUse", "enum", static_cast<int>(texture.GetTextureUse()));
  p.Int("CurrentMappingType", "enum", static_cast<int>(texture.GetMappingType()));
  p.Int("UseMaterial", "bool", static_cast<int>(texture.GetMaterialUse()));
  p.Int("UVSwap", "bool", texture.GetSwapUV() ? 1 : 0);
  if (!texture.GetUVSet().empty()) p.Text("UVSet", texture.GetUVSet());
  // The 2D translation gets a z of 0, and the 2D scale a z of 1, so neither changes the third
  // axis.
  p.Vector("Translation", "Vector", "", "A",
           {texture.GetTranslation().x, texture.GetTranslation().y, 0.0});
  p.Vector("Scaling", "Vector", "", "A", {texture.GetScale().x, texture.GetScale().y, 1.0});
  p.Vector("Rotation", "Vector", "", "A", texture.GetRotation());
  p.UserProperties(texture);
  // The name given here equals the VideoRecord's object name for the same texture, which ties the
  // texture to its video.
  r.AddChild("Media").Add(Property::StringTaken(ObjectName(texture.GetName(), "Video")));
  r.AddChild("FileName").Add(Property::String(texture.GetFileName()));
  r.AddChild("RelativeFilename").Add(Property::String(relativeFileName));
  return r;
}

Record VideoRecord(const Texture& texture, const std::string& relativeFileName) {
  // The video's id is the texture's id plus 2^40, so it stays apart from the manager's ids, and
  // the connection below can derive it again.
  Record r = ObjectRecord("Video", texture.GetUniqueId() + kVideoIdOffset, texture.GetName(), "Video", "Clip", 4);
  r.AddChild("Type").Add(Property::String("Clip"));
  // Empty, but readers expect the record.
  r.AddChild("Properties70");
  r.AddChild("Filename").Add(Property::String(texture.GetFileName()));
  r.AddChild("RelativeFilename").Add(Property::String(relativeFileName));
  return r;
}

void AddObjectType(Record& definitions, const char* kind, std::size_t count) {
  // A type with no objects gets no ObjectType record.
  if (count == 0) return;
  Record& type = definitions.AddChild("ObjectType");
  type.Add(Property::String(kind));
  type.AddChild("Count").Add(Property::Int32(static_cast<std::int32_t>(count)));
}

// An object-to-object link written as the child id, then the parent id.
void Connect(Record& connections, std::int64_t child, std::int64_t parent) {
  Record& c = connections.AddChild("C");
  c.properties.reserve(3);
  c.Add(Property::String("OO"))
      .Add(Property::Int64(child))
      .Add(Property::Int64(parent));
}

}  // namespace

std::vector<Record> BuildFileRecords(const Scene& scene, const SceneContent& content,
                                     std::string_view writtenFile) {
  std::vector<Record> records;
  // Seven top-level records: header extension, global settings, documents, references,
  // definitions, objects and connections.
  records.reserve(7);
  records.push_back(HeaderExtension());
  records.push_back(GlobalSettingsRecord(scene.GetGlobalSettings()));
  records.push_back(Documents(scene));
  records.emplace_back("References");

  // Only non-mesh attributes get NodeAttribute records, so only they are counted.
  std::size_t attributes = 0;
  for (const Node* node : content.nodes) {
    const NodeAttribute* a = node->GetNodeAttribute();
    if (a && a->GetAttributeType() != AttributeType::Mesh) ++attributes;
  }
  const std::size_t textures = content.textures.size();
  Record definitions("Definitions");
  definitions.children.reserve(9);
  definitions.AddChild("Version").Add(Property::Int32(100));
  // One GlobalSettings object plus every object written below, with two per texture. For example,
  // 3 nodes, 1 mesh, 1 camera, 2 materials and 1 texture give 1 + 3 + 1 + 1 + 2 + 2 = 10.
  definitions.AddChild("Count").Add(Property::Int32(static_cast<std::int32_t>(
      1 + content.nodes.size() + content.meshes.size() + attributes +
      content.materials.size() + 2 * textures)));
  AddObjectType(definitions, "GlobalSettings", 1);
  AddObjectType(definitions, "Model", content.nodes.size());
  AddObjectType(definitions, "Geometry", content.meshes.size());
  AddObjectType(definitions, "NodeAttribute", attributes);
  AddObjectType(definitions, "Material", content.materials.size());
  AddObjectType(definitions, "Texture", textures);
  AddObjectType(definitions, "Video", textures);
  records.push_back(std::move(definitions));

  Record objects("Objects");
  Record connections("Connections");
  objects.children.reserve(content.meshes.size() + content.nodes.size() + attributes +
                           content.materials.size() + 2 * textures);
  // The exact number of connections: one video link per texture, one per texture-material pair,
  // and for each node its parent link, an attribute link when it has one, and one per material.
  // std::max keeps a negative material count from wrapping.
  std::size_t links = textures + content.textureMaterials.size();
  for (const Node* node : content.nodes) {
    links += 1 + (node->GetNodeAttribute() ? 1 : 0) + static_cast<std::size_t>(std::max(0, node->GetMaterialCount()));
  }
  connections.children.reserve(links);
  const Node* root = scene.GetRootNode();
  for (const MeshContent& m : content.meshes) objects.children.push_back(GeometryRecord(m));
  for (const Node* node : content.nodes) {
    objects.children.push_back(ModelRecord(*node));
    // Children of the root connect to 0, the root node named in Documents; every other node
    // connects to its parent's id.
    Connect(connections, node->GetUniqueId(),
            node->GetParent() == root ? 0 : node->GetParent()->GetUniqueId());
    if (const NodeAttribute* a = node->GetNodeAttribute()) {
      if (a->GetAttributeType() != AttributeType::Mesh) {
        objects.children.push_back(AttributeRecord(*a));
      }
      // Every attribute is connected to its node, mesh attributes included, even though only
      // non-mesh attributes get a NodeAttribute record here.
      Connect(connections, a->GetUniqueId(), node->GetUniqueId());
    }
    // The order of these connections is the order of the node's material indices.
    for (int i = 0; i < node->GetMaterialCount(); ++i) {
      Connect(connections, node->GetMaterial(i)->GetUniqueId(), node->GetUniqueId());
    }
  }
  for (const PhongMaterial* material : content.materials) {
    objects.children.push_back(MaterialRecord(*material));
  }
  for (const Texture* texture : content.textures) {
    // Computed once per texture and shared by the Texture and Video records, relative to the file
    // being written.
    const std::string relativeFileName = texture->GetRelativeFileName(writtenFile);
    objects.children.push_back(TextureRecord(*texture, relativeFileName));
    objects.children.push_back(VideoRecord(*texture, relativeFileName));
    // Links the video, whose id is derived with the same offset, to its texture.
    Connect(connections, texture->GetUniqueId() + kVideoIdOffset, texture->GetUniqueId());
  }
  for (const auto& [texture, material] : content.textureMaterials) {
    Record& c = connections.AddChild("C");
    c.properties.reserve(4);
    // "OP" links the texture to a property of the material, its "DiffuseColor", rather than to the
    // material object itself.
    c.Add(Property::String("OP"))
        .Add(Property::Int64(texture->GetUniqueId()))
        .Add(Property::Int64(material->GetUniqueId()))
        .Add(Property::String("DiffuseColor"));
  }
  records.push_back(std::move(objects));
  records.push_back(std::move(connections));
  return records;
}

}  // namespace Tavrin::Platform::Fbx
