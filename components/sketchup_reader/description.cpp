/*
 * Turns a JSON model description into a checked Model and its test hooks, or into an error message
 * that names where in the description the problem lies. ReadDescriptionFile opens the file and
 * passes it to ReadParsed, which runs the JSON parser with a Builder as its FaceSink. Faces go
 * into the model's pools through TakeFace while the text is parsed; Build then reads materials,
 * definitions, entities, camera, pages and test hooks from the tree, resolves the faces' material
 * names, and checks the size and depth of the full expansion. Each failed check throws
 * DescriptionError through Refuse with a rendered Path, and ReadParsed turns it into a Description
 * that has no model. Container 0 is the top level, containers 1 to n are the definitions, and each
 * group appends one more.
 */
#include "components/sketchup_reader/description.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

#include "components/sketchup_reader/json_tree.h"
#include "components/sketchup_reader/memory_room.h"
#include "components/sketchup_reader/text.h"

namespace Tavrin::SketchUpReader {
namespace {

using Kind = JsonValue::Kind;

// Where a value stands in the description, rendered only for a message: "entities.faces[2].points".
// A step points at the path it was taken from, so that taking one costs no allocation; it is taken
// only from a named path (a step from a temporary does not compile), and lives no longer than it.
struct Path {
  const Path* parent = nullptr;
  // Empty both for the root and for an index step.
  std::string_view key;
  // Read only when isIndex is set.
  std::size_t index = 0;
  bool isIndex = false;
  const JsonPlace* place = nullptr;  // where the first step stands in the text, when it is not the root

  // The step keeps a pointer to `this`, so these overloads accept only a named path that outlives
  // the step.
  Path Key(std::string_view name) const& { return Path{this, name, 0, false}; }
  Path Index(std::size_t i) const& { return Path{this, {}, i, true}; }
  // The temporary would be gone before the step is rendered: name it first.
  Path Key(std::string_view name) const&& = delete;
  Path Index(std::size_t i) const&& = delete;

  // Builds the text from the root down: the root gives "" (or the place of a face in the text),
  // then Key("entities") gives "entities", Key("faces") gives "entities.faces" and Index(2) gives
  // "entities.faces[2]".
  std::string Render() const {
    std::string text = parent != nullptr ? parent->Render() : place != nullptr ? place->Text() : std::string();
    if (isIndex) {
      text += '[';
      text += std::to_string(index);
      text += ']';
    } else if (!key.empty()) {
      // No dot is written before the first key, so a top-level key renders as "materials" rather
      // than ".materials".
      if (!text.empty()) text += '.';
      text += key;
    }
    return text;
  }
};

// Maps keyed by names, looked up by the views of the tree's strings without a copy.
struct TextHash {
  using is_transparent = void;
  // Together with is_transparent and std::equal_to<>, this lets find() take a string_view into the
  // tree without building a std::string.
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Thrown by Refuse; TakeFace catches it for a face read during parsing, and ReadParsed catches it
// for everything else.
struct DescriptionError {
  std::string message;
};

// When the path renders empty, the message stands alone; otherwise it becomes "where: message".
[[noreturn]] void Refuse(const Path& path, const std::string& message) {
  const std::string where = path.Render();
  throw DescriptionError{where.empty() ? message : where + ": " + message};
}

bool IsRegularReadableFile(const std::string& path) {
  // O_NONBLOCK keeps open() from waiting on a FIFO that has no writer; the type of the file is
  // checked only after it is open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

// The file name WriteAllTextures writes for a texture name: the part after the last '/' or '\',
// with every control character and every trailing blank replaced by '_' (the name stands whole on a
// line of the MTL file), and the extension "tga" (exactly) replaced by "png".
std::u16string WrittenName(std::u16string_view textureName) {
  // For example, "maps\\wood.tga" becomes "wood.png", and "a/b" becomes "b".
  const std::size_t slash = textureName.find_last_of(u"/\\");
  std::u16string name(slash == std::u16string_view::npos ? textureName : textureName.substr(slash + 1));
  for (char16_t& c : name) {
    // Replaces the C0 control characters, DEL and the C1 range 0x80 to 0x9f.
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) c = u'_';
  }
  // Only the run of spaces at the end is replaced; "a b " becomes "a b_".
  for (std::size_t end = name.size(); end > 0 && name[end - 1] == u' '; --end) name[end - 1] = u'_';
  const std::size_t dot = name.rfind(u'.');
  // The whole extension must be exactly "tga": "x.tga" becomes "x.png", while "x.TGA" and "x.tgax"
  // keep their names.
  if (dot != std::u16string::npos && name.compare(dot + 1, std::u16string::npos, u"tga") == 0) {
    name.replace(dot + 1, 3, u"png");
  }
  return name;
}

Matrix Identity() {
  Matrix m{};
  // The column-major indices 0, 5, 10 and 15 are the diagonal.
  m[0] = m[5] = m[10] = m[15] = 1.0;
  return m;
}

// a x b for column-major 4x4 matrices.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      // The entry at (row, column) is the sum over k of a(row, k) times b(k, column), with element
      // (row, column) stored at column * 4 + row.
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
      r[column * 4 + row] = sum;
    }
  }
  return r;
}

// Holds the state shared by the parse, which feeds it faces through TakeFace, and by Build, which
// reads everything else from the finished tree. Its name maps key std::string copies, so they
// outlive the tree.
class Builder final : public FaceSink {
 public:
  Builder(std::string folder, std::optional<std::uint64_t> memoryRoom)
      : folder_(std::move(folder)), memoryRoom_(memoryRoom), model_(std::make_unique<Model>()) {
    // Starts with 0 so that polygon p's corners run from polygonStarts[p] up to polygonStarts[p +
    // 1], and each face only appends ends.
    model_->polygonStarts.push_back(0);
  }

  // The faces were taken while `root` was read; everything else is read and checked here.
  Description Build(JsonValue& root) {
    // The root path renders empty, so a refusal at the top is the message alone.
    const Path top;
    ExpectKind(root, Kind::kObject, top);
    CheckKeys(root, {"materials", "definitions", "entities", "camera", "pages", "test"}, top);
    // Materials come first so that groups, instances and faces can name them. Definitions come
    // next so that instances at the top level can name them.
    ReadMaterials(root.Find("materials"), top.Key("materials"));
    ReadDefinitions(root.Find("definitions"), top.Key("definitions"));
    const Container topLevel = ReadContainer(root.Find("entities"), top.Key("entities"));
    // Slot 0 exists because ReadDefinitions always resizes containers to at least 1, so that call
    // must come first.
    model_->containers[0] = topLevel;
    model_->camera = root.Find("camera") != nullptr ? ReadCamera(*root.Find("camera"), top.Key("camera")) : DefaultCamera();
    ReadPages(root.Find("pages"), top.Key("pages"));
    ReadTestHooks(root.Find("test"), top.Key("test"));
    // Runs last, once every container, group and instance is in place.
    CheckExpansion();
    Description description;
    description.model = std::move(model_);
    description.hooks = std::move(hooks_);
    return description;
  }

 private:
  // --- values -------------------------------------------------------------------------------

  static void ExpectKind(const JsonValue& value, Kind kind, const Path& path) {
    if (value.kind != kind) Refuse(path, std::string("expected ") + KindName(kind) + ", found " + KindName(value.kind));
  }

  static void CheckKeys(const JsonValue& object, std::initializer_list<std::string_view> allowed, const Path& path) {
    // Each member's key must be in `allowed`; the first unknown key refuses and lists the known
    // ones.
    for (const JsonMember& member : object.Members()) {
      if (std::find(allowed.begin(), allowed.end(), member.key) == allowed.end()) {
        std::string names;
        for (std::string_view name : allowed) names += (names.empty() ? "" : ", ") + std::string(name);
        Refuse(path, "unknown key " + Quoted(member.key) + " (known: " + names + ")");
      }
    }
  }

  static const JsonValue& Required(const JsonValue& object, std::string_view key, const Path& path) {
    const JsonValue* value = object.Find(key);
    if (value == nullptr) Refuse(path, "the key " + Quoted(key) + " is missing");
    return *value;
  }

  // The text of a string value; it lies in the tree's arena.
  static std::string_view String(const JsonValue& value, const Path& path) {
    ExpectKind(value, Kind::kString, path);
    // The view points into the tree, so it is valid only while the tree lives; the maps store
    // copies.
    return value.Text();
  }

  static std::string_view OptionalString(const JsonValue& object, std::string_view key, const Path& path) {
    const JsonValue* value = object.Find(key);
    // An absent key and an empty string both give an empty view.
    return value != nullptr ? String(*value, path.Key(key)) : std::string_view();
  }

  static bool OptionalBool(const JsonValue& object, std::string_view key, bool fallback, const Path& path) {
    const JsonValue* value = object.Find(key);
    if (value == nullptr) return fallback;
    ExpectKind(*value, Kind::kBool, path.Key(key));
    return value->boolean;
  }

  static double Number(const JsonValue& value, const Path& path) {
    ExpectKind(value, Kind::kNumber, path);
    return value.NumberValue();
  }

  static bool IsWhole(double value) { return std::floor(value) == value; }

  // An array of exactly `count` numbers.
  static const double* Numbers(const JsonValue& value, std::size_t count, const Path& path) {
    // The array must hold exactly `count` numbers; for example, a transform needs 16 and a color
    // needs 3.
    if (!value.IsNumberArray() || value.Size() != count) {
      Refuse(path, "expected an array of " + std::to_string(count) + " numbers");
    }
    return value.Numbers().data();
  }

  static std::array<double, 3> Vector(const JsonValue& value, const Path& path) {
    const double* v = Numbers(value, 3, path);
    return {v[0], v[1], v[2]};
  }

  static std::array<double, 3> OptionalVector(const JsonValue& object, std::string_view key,
                                              std::array<double, 3> fallback, const Path& path) {
    const JsonValue* value = object.Find(key);
    return value != nullptr ? Vector(*value, path.Key(key)) : fallback;
  }

  // An array of arrays of numbers, each of `minSize` to `maxSize` numbers.
  static const JsonValue& Rows(const JsonValue& value, std::size_t minSize, std::size_t maxSize, const Path& path) {
    // Worded only for a message: a face's arrays are checked here, a million of them in a big model.
    const auto expected = [&] {
      // For example, min 3 and max SIZE_MAX give "at least 3 numbers", and min 2 and max 3 give "2
      // or 3 numbers".
      return minSize == maxSize ? std::to_string(minSize) + " numbers"
             : maxSize == std::numeric_limits<std::size_t>::max()
                 ? "at least " + std::to_string(minSize) + " numbers"
                 : std::to_string(minSize) + " or " + std::to_string(maxSize) + " numbers";
    };
    if (!value.IsRowArray()) Refuse(path, "expected an array of arrays of " + expected());
    // Rows of one size are all checked by the first.
    const std::size_t checked = value.RowsOfOneSize() ? std::min<std::size_t>(value.RowCount(), 1) : value.RowCount();
    for (std::size_t row = 0; row < checked; ++row) {
      if (value.RowSize(row) < minSize || value.RowSize(row) > maxSize) Refuse(path.Index(row), "expected " + expected());
    }
    return value;
  }

  static std::size_t Count(std::size_t count, const Path& path) {
    // Counts stay within int32 so that they fit the model's 32-bit indices.
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) Refuse(path, "too many items");
    return count;
  }

  // --- materials ----------------------------------------------------------------------------

  void ReadMaterials(const JsonValue* list, const Path& path) {
    if (list == nullptr) return;
    ExpectKind(*list, Kind::kArray, path);
    // A flattened array holds only numbers or rows of numbers, never the objects wanted here.
    if (list->flat != JsonValue::Flat::kNone) Refuse(path, "expected an array of objects");
    std::map<std::u16string, std::size_t> writtenBy;  // written file name -> material
    const ArenaSpan<JsonValue> entries = list->Items();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Path at = path.Index(i);
      const JsonValue& entry = entries[i];
      ExpectKind(entry, Kind::kObject, at);
      CheckKeys(entry, {"name", "color", "opacity", "use_opacity", "texture"}, at);
      Material material;
      const std::string_view name = String(Required(entry, "name", at), at.Key("name"));
      // Index i is also the material's position in model_->materials, because materials are
      // appended in order; a repeated name fails emplace and is refused.
      if (!materialsByName_.emplace(name, static_cast<std::int32_t>(i)).second) {
        Refuse(at.Key("name"), "a second material named " + Quoted(name) + " (names must be unique, the empty one too)");
      }
      material.name = Utf8ToUtf16(name);
      if (const JsonValue* color = entry.Find("color")) {
        const Path colorAt = at.Key("color");
        const double* rgb = Numbers(*color, 3, colorAt);
        for (int k = 0; k < 3; ++k) {
          // A NaN fails IsWhole; values that pass are whole numbers from 0 to 255, so the casts
          // below are exact.
          if (!IsWhole(rgb[k]) || rgb[k] < 0 || rgb[k] > 255) {
            Refuse(colorAt.Index(static_cast<std::size_t>(k)), "expected a whole number from 0 to 255");
          }
        }
        material.hasColor = true;
        material.red = static_cast<std::uint8_t>(rgb[0]);
        material.green = static_cast<std::uint8_t>(rgb[1]);
        material.blue = static_cast<std::uint8_t>(rgb[2]);
      }
      if (const JsonValue* opacity = entry.Find("opacity")) {
        material.opacity = Number(*opacity, at.Key("opacity"));
        if (material.opacity < 0.0 || material.opacity > 1.0) Refuse(at.Key("opacity"), "expected a number from 0 to 1");
      }
      // use_opacity defaults to true exactly when an opacity is given.
      material.usesOpacity = OptionalBool(entry, "use_opacity", entry.Find("opacity") != nullptr, at);
      if (const JsonValue* texture = entry.Find("texture")) ReadTexture(*texture, at.Key("texture"), i, material, writtenBy);
      model_->materials.push_back(std::move(material));
    }
    Count(model_->materials.size(), path);
  }

  void ReadTexture(const JsonValue& texture, const Path& path, std::size_t index, Material& material,
                   std::map<std::u16string, std::size_t>& writtenBy) {
    ExpectKind(texture, Kind::kObject, path);
    CheckKeys(texture, {"name", "image"}, path);
    const std::string_view name = String(Required(texture, "name", path), path.Key("name"));
    material.textureName = Utf8ToUtf16(name);
    material.writtenName = WrittenName(material.textureName);
    // A name such as "maps/" strips to "", and "." or ".." would name a folder rather than a file,
    // so none of them can be written.
    if (material.writtenName.empty() || material.writtenName == u"." || material.writtenName == u".." ||
        name.find('\0') != std::string_view::npos) {
      Refuse(path.Key("name"), Quoted(name) + " names no file once its folder is stripped");
    }
    const std::string_view image = String(Required(texture, "image", path), path.Key("image"));
    if (image.empty() || image.find('\0') != std::string_view::npos) Refuse(path.Key("image"), "expected an image file name");
    // A relative image is joined to the description's folder, which is empty or ends in '/'.
    material.imagePath = image.front() == '/' ? std::string(image) : folder_ + std::string(image);
    if (!IsRegularReadableFile(material.imagePath)) {
      Refuse(path.Key("image"), "the image file " + Quoted(material.imagePath) + " cannot be read");
    }
    // Two materials may share a written name only when they write the same image: "a/wood.tga" and
    // "b/wood.png" both write "wood.png", and are accepted only if their image paths are equal.
    const auto [entry, added] = writtenBy.emplace(material.writtenName, index);
    if (!added && model_->materials[entry->second].imagePath != material.imagePath) {
      std::string written;
      Utf16ToUtf8(material.writtenName, &written);
      Refuse(path.Key("image"), "another image is written under the same file name " + Quoted(written) +
                                    " for materials[" + std::to_string(entry->second) + "]");
    }
    material.hasTexture = true;
  }

  std::int32_t MaterialReference(const JsonValue& object, std::string_view key, const Path& path) {
    const JsonValue* value = object.Find(key);
    // An absent or null key means no material.
    if (value == nullptr || value->kind == Kind::kNull) return kNoMaterial;
    const std::string_view name = String(*value, path.Key(key));
    const auto found = materialsByName_.find(name);
    if (found == materialsByName_.end()) Refuse(path.Key(key), "unknown material " + Quoted(name));
    return found->second;
  }

  // --- containers ---------------------------------------------------------------------------

  void ReadDefinitions(JsonValue* list, const Path& path) {
    // Container 0, the top level, exists even when there are no definitions.
    model_->containers.resize(1);
    if (list == nullptr) return;
    ExpectKind(*list, Kind::kArray, path);
    if (list->flat != JsonValue::Flat::kNone) Refuse(path, "expected an array of objects");
    // Every name is known before any content is read, so instances may name later definitions.
    const ArenaSpan<JsonValue> entries = list->Items();
    // Definitions take containers 1 to n; group containers are appended after them.
    model_->containers.resize(1 + entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Path at = path.Index(i);
      const JsonValue& entry = entries[i];
      ExpectKind(entry, Kind::kObject, at);
      CheckKeys(entry, {"name", "entities"}, at);
      const std::string_view name = String(Required(entry, "name", at), at.Key("name"));
      // The stored value is the container index, so definition i maps to 1 + i.
      if (!definitionsByName_.emplace(name, 1 + i).second) Refuse(at.Key("name"), "a second definition named " + Quoted(name));
      definitionNames_.emplace_back(name);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Path at = path.Index(i);
      // A definition without "entities" gets an empty container from a null argument.
      const Container contents = ReadContainer(entries[i].Find("entities"), at.Key("entities"));
      model_->containers[1 + i] = contents;
    }
  }

  Container ReadContainer(JsonValue* entities, const Path& path) {
    Container container;
    // The first indices are set to the current pool sizes even when the container is empty, so its
    // offsets stay valid.
    container.firstFace = model_->faces.size();
    container.firstGroup = model_->groups.size();
    container.firstInstance = model_->instances.size();
    if (entities == nullptr) return container;
    ExpectKind(*entities, Kind::kObject, path);
    CheckKeys(*entities, {"faces", "groups", "instances"}, path);

    // The array of objects under `key`, or null.
    const auto objects = [&](std::string_view key) -> const JsonValue* {
      const JsonValue* list = entities->Find(key);
      if (list == nullptr) return nullptr;
      ExpectKind(*list, Kind::kArray, path.Key(key));
      if (list->flat != JsonValue::Flat::kNone) Refuse(path.Key(key), "expected an array of objects");
      return list;
    };

    if (const JsonValue* faces = entities->Find("faces")) {
      // The faces were taken while the text was read (TakeFace); their materials are named now.
      const Path facesAt = path.Key("faces");
      ExpectKind(*faces, Kind::kArray, facesAt);
      // TakeFace already appended these faces to the pool during parsing; the array records where
      // they begin and how many there are.
      container.firstFace = faces->FirstFace();
      container.faceCount = faces->FaceCount();
      for (std::size_t i = 0; i < container.faceCount; ++i) {
        Face& face = model_->faces[container.firstFace + i];
        const Path at = facesAt.Index(i);
        // Until now the face's front and back held numbers into materialNames_; here they become
        // indices into model_->materials, and an unknown name is refused.
        face.front = ResolveMaterialName(face.front, at.Key("front"));
        face.back = ResolveMaterialName(face.back, at.Key("back"));
      }
    }
    if (const JsonValue* groupList = objects("groups")) {
      // The container's groups first, so that they stay together; then their contents.
      const ArenaSpan<JsonValue> groups = groupList->Items();
      const Path groupsAt = path.Key("groups");
      container.groupCount = Count(groups.size(), groupsAt);
      for (std::size_t i = 0; i < groups.size(); ++i) {
        const Path at = groupsAt.Index(i);
        const JsonValue& entry = groups[i];
        ExpectKind(entry, Kind::kObject, at);
        CheckKeys(entry, {"name", "hidden", "material", "transform", "entities"}, at);
        Group group;
        group.name = Utf8ToUtf16(OptionalString(entry, "name", at));
        group.hidden = OptionalBool(entry, "hidden", false, at);
        group.material = MaterialReference(entry, "material", at);
        group.matrix = ReadTransform(entry.Find("transform"), at.Key("transform"));
        // The container slot is reserved now, but its contents are read in the next loop. This
        // keeps the container's groups contiguous in model_->groups, because nested groups are
        // appended only after all of them.
        group.container = model_->containers.size();
        model_->containers.emplace_back();
        model_->groups.push_back(std::move(group));
      }
      for (std::size_t i = 0; i < groups.size(); ++i) {
        // The index is copied out because the nested ReadContainer appends to groups and may
        // reallocate the vector.
        const std::size_t index = model_->groups[container.firstGroup + i].container;
        const Path at = groupsAt.Index(i);
        const Container contents = ReadContainer(groups[i].Find("entities"), at.Key("entities"));
        model_->containers[index] = contents;
      }
    }
    if (const JsonValue* instanceList = objects("instances")) {
      const ArenaSpan<JsonValue> instances = instanceList->Items();
      const Path instancesAt = path.Key("instances");
      // Counted from here: the groups' contents above may have added instances of their own.
      container.firstInstance = model_->instances.size();
      container.instanceCount = Count(instances.size(), instancesAt);
      for (std::size_t i = 0; i < instances.size(); ++i) {
        const Path at = instancesAt.Index(i);
        const JsonValue& entry = instances[i];
        ExpectKind(entry, Kind::kObject, at);
        CheckKeys(entry, {"name", "definition", "hidden", "material", "transform"}, at);
        Instance instance;
        instance.name = Utf8ToUtf16(OptionalString(entry, "name", at));
        const std::string_view definition = String(Required(entry, "definition", at), at.Key("definition"));
        const auto found = definitionsByName_.find(definition);
        if (found == definitionsByName_.end()) Refuse(at.Key("definition"), "unknown definition " + Quoted(definition));
        // Stores the definition's container index (1 + its position), not its name.
        instance.definition = found->second;
        instance.hidden = OptionalBool(entry, "hidden", false, at);
        instance.material = MaterialReference(entry, "material", at);
        instance.matrix = ReadTransform(entry.Find("transform"), at.Key("transform"));
        model_->instances.push_back(std::move(instance));
      }
    }
    return container;
  }

  // --- faces --------------------------------------------------------------------------------

  // Reads one face while the text is read, into the model's pools. Its material names are kept as
  // numbers of `materialNames_` until the materials are known (ResolveMaterialName).
  std::size_t TakeFace(JsonValue& entry, const JsonPlace& place, std::string& error) override {
    try {
      // The path starts at the face's place in the text, because during parsing the face has no
      // path to the root.
      ReadFace(entry, Path{nullptr, {}, 0, false, &place});
    } catch (const DescriptionError& refused) {
      // The refusal is passed back through `error` rather than thrown through the parser.
      error = refused.message;
    }
    return model_->faces.size() - 1;
  }

  // The face's values are taken from `entry`: moved whole into a pool that is still empty (the one
  // big face of a large mesh then costs no copy), appended otherwise.
  void ReadFace(JsonValue& entry, const Path& at) {
    ExpectKind(entry, Kind::kObject, at);
    CheckKeys(entry, {"points", "polygons", "normals", "front_uvq", "back_uvq", "front", "back", "hidden"}, at);
    Model& model = *model_;
    Face face;
    face.hidden = OptionalBool(entry, "hidden", false, at);
    face.front = MaterialName(entry, "front", at);
    face.back = MaterialName(entry, "back", at);

    // Called only for its check; Find is called again to get a mutable value that can be moved.
    Required(entry, "points", at);
    JsonValue& points = *entry.Find("points");
    Rows(points, 3, 3, at.Key("points"));
    face.pointCount = Count(points.RowCount(), at.Key("points"));
    // For example, two points are refused here even though each row is valid.
    if (face.pointCount < 3) Refuse(at.Key("points"), "a face needs at least 3 points");

    const Path polygonsAt = at.Key("polygons");
    Required(entry, "polygons", at);
    JsonValue& polygons = *entry.Find("polygons");
    Rows(polygons, 3, std::numeric_limits<std::size_t>::max(), polygonsAt);
    face.polygonCount = Count(polygons.RowCount(), polygonsAt);
    if (face.polygonCount < 1) Refuse(polygonsAt, "a face needs at least one polygon");
    // Only one of the two views holds the values; which one depends on holdsIntegers.
    const FlatValues<std::int32_t> integerCorners = polygons.Integers();
    const FlatValues<double> corners = polygons.Numbers();
    if (polygons.holdsIntegers) {
      const auto limit = static_cast<std::int64_t>(face.pointCount);
      for (std::size_t i = 0; i < integerCorners.size(); ++i) {
        const std::int64_t corner = integerCorners[i];
        // A corner is 1 to n or -1 to -n: with 4 points, 0, 5 and -5 are refused and -4 is
        // accepted. The int64 keeps -corner from overflowing.
        if (corner == 0 || corner > limit || -corner > limit) RefuseCorner(polygons, i, static_cast<double>(corner), face, polygonsAt);
      }
    } else {
      const double limit = static_cast<double>(face.pointCount);
      for (std::size_t i = 0; i < corners.size(); ++i) {
        const double corner = corners[i];
        // Whole, not 0, and within the points either way (a NaN fails the first test).
        if (!(std::fabs(corner) <= limit) || corner == 0.0 || std::trunc(corner) != corner) {
          RefuseCorner(polygons, i, corner, face, polygonsAt);
        }
      }
    }
    // The size of each polygon must fit int32 too.
    for (std::size_t p = 0; p < face.polygonCount; ++p) Count(polygons.RowSize(p), polygonsAt.Index(p));

    JsonValue* normals = entry.Find("normals");
    if (normals != nullptr) {
      Rows(*normals, 3, 3, at.Key("normals"));
      if (normals->RowCount() != face.pointCount) Refuse(at.Key("normals"), "expected one normal per point");
    }
    JsonValue* frontUvq = Uvq(entry, "front_uvq", face.pointCount, at);
    JsonValue* backUvq = Uvq(entry, "back_uvq", face.pointCount, at);

    // Valid: into the pools.
    if (normals == nullptr) face.faceNormal = FaceNormal(points, polygons);
    // Positions hold three doubles per point, so size / 3 is the index of this face's first point.
    face.firstPoint = model.positions.size() / 3;
    points.Numbers().MoveTo(model.positions);
    // The index into polygonStarts of this face's first start; with polygonStarts still [0] it is
    // 0.
    face.firstPolygon = model.polygonStarts.size() - 1;
    const std::size_t firstCorner = model.corners.size();
    if (polygons.holdsIntegers) {
      integerCorners.MoveTo(model.corners);
    } else {
      model.corners.resize(firstCorner + corners.size());
      for (std::size_t i = 0; i < corners.size(); ++i) model.corners[firstCorner + i] = static_cast<std::int32_t>(corners[i]);
    }
    // Each value pushed is where polygon p - 1 ends, which is also where polygon p starts. For
    // example, [[1,2,3],[1,3,4]] with firstCorner 0 pushes 3 and then 6.
    for (std::size_t p = 1; p <= face.polygonCount; ++p) model.polygonStarts.push_back(firstCorner + polygons.RowStart(p));
    if (normals != nullptr) {
      face.normalsAt = model.normals.size();
      normals->Numbers().MoveTo(model.normals);
    }
    // Front and back go into separate pools; each gives kAbsent when that side has no coordinates.
    face.frontUvqAt = AppendUvq(frontUvq, face.pointCount, model.frontUvq);
    face.backUvqAt = AppendUvq(backUvq, face.pointCount, model.backUvq);
    model.faces.push_back(face);
  }

  [[noreturn]] static void RefuseCorner(const JsonValue& polygons, std::size_t i, double corner, const Face& face,
                                        const Path& polygonsAt) {
    // RowOf maps the flat corner i to its polygon: in [[1,2,3],[1,3,9]], i = 5 falls in polygon 1
    // at position 5 - 3 = 2, so the path reads "polygons[1][2]".
    const std::size_t p = polygons.RowOf(i);
    const Path polygonAt = polygonsAt.Index(p);
    Refuse(polygonAt.Index(i - polygons.RowStart(p)),
           "corner " + JsonNumberText(corner) + " is not a point of the face (1 to " + std::to_string(face.pointCount) +
               ", or -1 to -" + std::to_string(face.pointCount) + ")");
  }

  // A face's material as the number of its name in materialNames_, or kNoMaterial for none.
  std::int32_t MaterialName(const JsonValue& object, std::string_view key, const Path& path) {
    const JsonValue* value = object.Find(key);
    if (value == nullptr || value->kind == Kind::kNull) return kNoMaterial;
    const std::string_view name = String(*value, path.Key(key));
    // A repeated name gets the number it was first given; a new name is appended to
    // materialNames_.
    if (const auto known = materialNameNumbers_.find(name); known != materialNameNumbers_.end()) return known->second;
    const auto number = static_cast<std::int32_t>(materialNames_.size());
    materialNameNumbers_.emplace(name, number);
    materialNames_.emplace_back(name);
    return number;
  }

  std::int32_t ResolveMaterialName(std::int32_t number, const Path& path) const {
    if (number == kNoMaterial) return kNoMaterial;
    const std::string& name = materialNames_[static_cast<std::size_t>(number)];
    const auto found = materialsByName_.find(name);
    if (found == materialsByName_.end()) Refuse(path, "unknown material " + Quoted(name));
    return found->second;
  }

  static std::string JsonNumberText(double value) {
    // Whole values below 1e15 are printed as integers, so 5.0 becomes "5"; anything else uses
    // std::to_string, so 2.5 becomes "2.500000".
    if (std::trunc(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    return std::to_string(value);
  }

  // The face's coordinates of one side, checked; null when it gives none.
  static JsonValue* Uvq(JsonValue& entry, std::string_view key, std::size_t pointCount, const Path& at) {
    JsonValue* value = entry.Find(key);
    if (value == nullptr) return nullptr;
    Rows(*value, 2, 3, at.Key(key));
    // There must be exactly one row per point.
    if (value->RowCount() != pointCount) Refuse(at.Key(key), "expected one entry per point");
    return value;
  }

  // Appends three doubles per point (q is 1 where only u and v are given); answers where they begin,
  // or kAbsent for none. Into an empty pool the values of a block of their own are moved, and
  // widened in place.
  static std::size_t AppendUvq(JsonValue* value, std::size_t pointCount, NumberArray& pool) {
    if (value == nullptr) return kAbsent;
    const std::size_t at = pool.size();
    const FlatValues<double> values = value->Numbers();
    // 3 * pointCount values means every row already has u, v and q, so the values can be moved
    // without change.
    if (values.size() == 3 * pointCount) {
      values.MoveTo(pool);
      return at;
    }
    // Widening in place needs an empty pool and values that own their block.
    if (at == 0 && values.Block() != nullptr) {
      // From the last point back: point i moves to 3i, never below where it was read, and never
      // onto a point not yet moved (those lie below its own start).
      NumberArray& numbers = *values.Block();
      // For example, with rows of 2, point i is read at 2i and written at 3i, so the buffer must
      // first grow to 3 * pointCount.
      numbers.resize(3 * pointCount);
      for (std::size_t i = pointCount; i-- > 0;) {
        const std::size_t start = value->RowStart(i);
        const double u = numbers[start], v = numbers[start + 1];
        // A row with only u and v gets q = 1.
        const double q = value->RowSize(i) == 3 ? numbers[start + 2] : 1.0;
        numbers[3 * i] = u;
        numbers[3 * i + 1] = v;
        numbers[3 * i + 2] = q;
      }
      pool = std::move(numbers);
      return at;
    }
    // The general case, for a pool that already holds values or values without a block: rows are
    // copied one at a time and widened.
    pool.resize(at + 3 * pointCount);
    for (std::size_t i = 0; i < pointCount; ++i) {
      const double* row = value->Row(i);
      pool[at + 3 * i] = row[0];
      pool[at + 3 * i + 1] = row[1];
      pool[at + 3 * i + 2] = value->RowSize(i) == 3 ? row[2] : 1.0;
    }
    return at;
  }

  // The unit normal of the face's first polygon (Newell's method); (0, 0, 1) when it has no area.
  static std::array<double, 3> FaceNormal(const JsonValue& points, const JsonValue& polygons) {
    // Only the first polygon determines the normal.
    const std::size_t size = polygons.RowSize(0);
    const auto point = [&](std::size_t c) {
      const double corner = polygons.holdsIntegers ? polygons.IntegerRow(0)[c] : polygons.Row(0)[c];
      // A negative corner counts the same point as its positive form: -3 and 3 both give row 2.
      return points.Row(static_cast<std::size_t>(std::fabs(corner)) - 1);
    };
    double n[3] = {0, 0, 0};
    for (std::size_t c = 0; c < size; ++c) {
      const double* a = point(c);
      // The last corner pairs with the first to close the loop.
      const double* b = point(c + 1 < size ? c + 1 : 0);
      // Newell's sums over the edges; the result has the direction of the polygon's normal and a
      // length twice its area.
      n[0] += (a[1] - b[1]) * (a[2] + b[2]);
      n[1] += (a[2] - b[2]) * (a[0] + b[0]);
      n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A zero, NaN or infinite length gives the fallback (0, 0, 1).
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0, 0.0, 1.0};
    return {n[0] / length, n[1] / length, n[2] / length};
  }

  // --- transforms and cameras ---------------------------------------------------------------

  static Matrix ReadTransform(const JsonValue* value, const Path& path) {
    if (value == nullptr) return Identity();
    Matrix m = Identity();
    // In the array form, the 16 numbers are the column-major matrix, taken as they are.
    if (value->IsArray()) {
      const double* numbers = Numbers(*value, 16, path);
      std::copy(numbers, numbers + 16, m.begin());
    } else {
      ExpectKind(*value, Kind::kObject, path);
      CheckKeys(*value, {"scale", "rotation", "translation"}, path);
      if (const JsonValue* scale = value->Find("scale")) {
        std::array<double, 3> s{};
        if (scale->kind == Kind::kNumber) {
          // A single number scales all three axes equally.
          s = {scale->NumberValue(), scale->NumberValue(), scale->NumberValue()};
        } else {
          s = Vector(*scale, path.Key("scale"));
        }
        Matrix scaling = Identity();
        scaling[0] = s[0];
        scaling[5] = s[1];
        scaling[10] = s[2];
        m = scaling;
      }
      // Building m = T * R * S applies scale first, then rotation, then translation: (1,0,0) with
      // scale 2, a 90 degree turn about z and translation (0,0,5) becomes (2,0,0), then (0,2,0),
      // then (0,2,5).
      if (const JsonValue* rotation = value->Find("rotation")) m = Multiply(ReadRotation(*rotation, path.Key("rotation")), m);
      if (const JsonValue* translation = value->Find("translation")) {
        const std::array<double, 3> t = Vector(*translation, path.Key("translation"));
        Matrix moving = Identity();
        moving[12] = t[0];
        moving[13] = t[1];
        moving[14] = t[2];
        m = Multiply(moving, m);
      }
    }
    // Covers both forms, including a NaN or an infinity given as a scale or a translation.
    for (double entry : m) {
      if (!std::isfinite(entry)) Refuse(path, "the transform is not finite");
    }
    return m;
  }

  static Matrix ReadRotation(const JsonValue& rotation, const Path& path) {
    ExpectKind(rotation, Kind::kObject, path);
    CheckKeys(rotation, {"axis", "angle"}, path);
    const std::array<double, 3> axis = Vector(Required(rotation, "axis", path), path.Key("axis"));
    const double degrees = Number(Required(rotation, "angle", path), path.Key("angle"));
    const double length = std::hypot(axis[0], axis[1], axis[2]);
    // A zero, NaN or infinite axis cannot be normalised and is refused.
    if (!(length > 0.0) || !std::isfinite(length)) Refuse(path.Key("axis"), "the axis needs a length");
    const double x = axis[0] / length, y = axis[1] / length, z = axis[2] / length;
    // fmod keeps the angle within -360 to 360 degrees before it is converted to radians.
    const double radians = std::fmod(degrees, 360.0) * (3.14159265358979323846 / 180.0);
    const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
    Matrix r = Identity();
    // Column-major: r[column * 4 + row].
    r[0] = t * x * x + c;
    r[1] = t * x * y + s * z;
    r[2] = t * x * z - s * y;
    r[4] = t * x * y - s * z;
    r[5] = t * y * y + c;
    r[6] = t * y * z + s * x;
    r[8] = t * x * z + s * y;
    r[9] = t * y * z - s * x;
    r[10] = t * z * z + c;
    return r;
  }

  static Camera DefaultCamera() {
    Camera camera;
    camera.position = {0.0, -20.0, 10.0};
    camera.target = {0.0, 0.0, 0.0};
    camera.up = {0.0, 0.0, 1.0};
    // The distance point defaults to the target.
    camera.distancePoint = camera.target;
    camera.fieldOfView = 35.0;
    return camera;
  }

  static Camera ReadCamera(const JsonValue& value, const Path& path) {
    ExpectKind(value, Kind::kObject, path);
    CheckKeys(value, {"position", "target", "up", "distance_point", "fov"}, path);
    Camera camera = DefaultCamera();
    camera.position = OptionalVector(value, "position", camera.position, path);
    camera.target = OptionalVector(value, "target", camera.target, path);
    camera.up = OptionalVector(value, "up", camera.up, path);
    // The default is the target just read, not the default target.
    camera.distancePoint = OptionalVector(value, "distance_point", camera.target, path);
    if (const JsonValue* fov = value.Find("fov")) camera.fieldOfView = Number(*fov, path.Key("fov"));
    // NaN fails this test, as do 0 and 180.
    if (!(camera.fieldOfView > 0.0 && camera.fieldOfView < 180.0)) {
      Refuse(path.Key("fov"), "expected a field of view above 0 and below 180 degrees");
    }
    // Compares the arrays element by element, so only exactly equal coordinates are refused.
    if (camera.position == camera.target) Refuse(path, "the position and the target are the same point");
    if (!(std::hypot(camera.up[0], camera.up[1], camera.up[2]) > 0.0)) Refuse(path.Key("up"), "the up vector needs a length");
    return camera;
  }

  void ReadPages(const JsonValue* list, const Path& path) {
    if (list == nullptr) return;
    ExpectKind(*list, Kind::kArray, path);
    if (list->flat != JsonValue::Flat::kNone) Refuse(path, "expected an array of objects");
    const ArenaSpan<JsonValue> entries = list->Items();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Path at = path.Index(i);
      const JsonValue& entry = entries[i];
      ExpectKind(entry, Kind::kObject, at);
      CheckKeys(entry, {"name", "camera"}, at);
      Page page;
      page.name = Utf8ToUtf16(String(Required(entry, "name", at), at.Key("name")));
      page.camera = ReadCamera(Required(entry, "camera", at), at.Key("camera"));
      model_->pages.push_back(std::move(page));
    }
    Count(model_->pages.size(), path);
  }

  // --- test hooks ---------------------------------------------------------------------------

  void ReadTestHooks(const JsonValue* test, const Path& path) {
    if (test == nullptr) return;
    ExpectKind(*test, Kind::kObject, path);
    CheckKeys(*test, {"fail", "refuse"}, path);
    // Failure rules name a call under "call"; refusal rules name an interface under "interface".
    ReadRules(test->Find("fail"), "call", path.Key("fail"), hooks_.failures);
    ReadRules(test->Find("refuse"), "interface", path.Key("refuse"), hooks_.refusals);
  }

  static void ReadRules(const JsonValue* list, std::string_view nameKey, const Path& path, std::vector<FailRule>& rules) {
    if (list == nullptr) return;
    ExpectKind(*list, Kind::kArray, path);
    if (list->flat != JsonValue::Flat::kNone) Refuse(path, "expected an array of objects");
    const bool refusal = nameKey == "interface";
    const ArenaSpan<JsonValue> entries = list->Items();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Path at = path.Index(i);
      const JsonValue& entry = entries[i];
      ExpectKind(entry, Kind::kObject, at);
      CheckKeys(entry, {nameKey, "hresult", "at"}, at);
      FailRule rule;
      const std::string name(String(Required(entry, nameKey, at), at.Key(nameKey)));
      // A refusal rule must name a known interface, and a failure rule a known operation.
      if (refusal ? !FindInterfaceIid(name, &rule.iid) : !FindOperation(name, &rule.operation)) {
        Refuse(at.Key(nameKey), std::string(refusal ? "unknown interface " : "unknown call ") + Quoted(name) +
                                    (refusal ? "" : " (write \"Interface::Operation\")"));
      }
      rule.interfaceName = name;
      // Without "hresult", a refusal answers E_NOINTERFACE and a failure answers E_FAIL.
      rule.status = refusal ? E_NOINTERFACE : E_FAIL;
      if (const JsonValue* status = entry.Find("hresult")) rule.status = ReadStatus(*status, at.Key("hresult"));
      if (const JsonValue* call = entry.Find("at")) {
        const double n = Number(*call, at.Key("at"));
        // "at" must be a whole number from 1 up to 1e15, which keeps the int64 cast exact.
        if (!IsWhole(n) || n < 1 || n > 1e15) Refuse(at.Key("at"), "expected a call number from 1");
        rule.at = static_cast<std::int64_t>(n);
      }
      rules.push_back(std::move(rule));
    }
  }

  // A failing HRESULT written as a number (negative, or 0x80000000 and above) or as hexadecimal text.
  static HRESULT ReadStatus(const JsonValue& value, const Path& path) {
    double number = 0;
    if (value.kind == Kind::kString) {
      const std::string_view text = value.Text();
      // Accepts "0x" or "0X" followed by one to eight hex digits, so the text is 3 to 10
      // characters long.
      if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') ||
          text.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string_view::npos) {
        Refuse(path, "expected a hexadecimal HRESULT such as \"0x80004005\"");
      }
      // Eight hex digits at most fit in uint32, so stoull cannot fail here.
      number = static_cast<double>(std::stoull(std::string(text.substr(2)), nullptr, 16));
    } else {
      number = Number(value, path);
    }
    // Accepts both the signed and the unsigned 32-bit forms: -2147467259 and 2147500037 are both
    // 0x80004005.
    if (!IsWhole(number) || number < -2147483648.0 || number > 4294967295.0) Refuse(path, "not an HRESULT");
    // Going through int64 and then uint32 wraps a negative value onto its bit pattern, so
    // -2147467259 becomes 0x80004005.
    const auto status = static_cast<HRESULT>(static_cast<std::uint32_t>(static_cast<std::int64_t>(number)));
    if (!Failed(status)) Refuse(path, "expected a failing HRESULT (0x80000000 and above)");
    return status;
  }

  // --- expansion ----------------------------------------------------------------------------

  // Refuses definitions that contain themselves, a top level whose walk through every group and
  // instance would nest too deep, and one whose conversion would need more memory than the process
  // may take, or more points and corners than 32-bit indices number. Iterative, so no description
  // can exhaust the stack here.
  void CheckExpansion() {
    const Model& model = *model_;
    const std::size_t count = model.containers.size();
    enum class Mark : std::uint8_t { kNew, kOpen, kDone };
    // kOpen marks a container on the current walk and kDone one whose totals are known; a child
    // that is still kOpen closes a cycle.
    std::vector<Mark> marks(count, Mark::kNew);
    // size[c] is container c's total expansion, with every group and instance below it counted
    // each time it is used.
    std::vector<ExpandedCounts> size(count);
    // depth[c] counts levels below c: 0 for a container with no children.
    std::vector<int> depth(count, 0);

    // The containers a container holds: its groups' contents, then its instances' definitions.
    const auto childCount = [&](std::size_t c) { return model.containers[c].groupCount + model.containers[c].instanceCount; };
    const auto child = [&](std::size_t c, std::size_t k) {
      const Container& container = model.containers[c];
      return k < container.groupCount ? model.groups[container.firstGroup + k].container
                                      : model.instances[container.firstInstance + k - container.groupCount].definition;
    };
    // A container's faces make one 3D object per material they show: at most one per material named
    // on either side, and one for those that take the material of their group or instance.
    std::vector<std::size_t> seenIn(model.materials.size(), 0);
    const auto ownSize = [&](std::size_t c) {
      const Container& container = model.containers[c];
      ExpandedCounts own;
      own.faces = container.faceCount;
      own.nodes = container.groupCount + container.instanceCount;
      std::uint64_t materials = 0;
      bool unpainted = false;
      for (std::size_t f = 0; f < container.faceCount; ++f) {
        const Face& face = model.faces[container.firstFace + f];
        const std::size_t corners =
            model.polygonStarts[face.firstPolygon + face.polygonCount] - model.polygonStarts[face.firstPolygon];
        own.points += face.pointCount;
        // A polygon with k corners makes k - 2 triangles, so a face gives corners - 2 * polygons:
        // polygons of 3 and 4 corners give 7 - 4 = 3.
        own.triangles += corners - 2 * face.polygonCount;  // every polygon has three corners or more
        for (const std::int32_t material : {face.front, face.back}) {
          if (material == kNoMaterial) {
            unpainted = true;
          } else if (seenIn[static_cast<std::size_t>(material)] != c + 1) {
            seenIn[static_cast<std::size_t>(material)] = c + 1;
            ++materials;
          }
        }
      }
      // One object per distinct material, plus one for the unpainted faces, but never more objects
      // than faces.
      own.objects = std::min<std::uint64_t>(own.faces, materials + (unpainted ? 1 : 0));
      for (std::size_t g = 0; g < container.groupCount; ++g) own.nameUnits += model.groups[container.firstGroup + g].name.size();
      for (std::size_t i = 0; i < container.instanceCount; ++i) {
        own.nameUnits += model.instances[container.firstInstance + i].name.size();
      }
      return own;
    };

    struct Frame {
      std::size_t container;
      std::size_t next = 0;  // the child to visit next
    };
    std::vector<Frame> stack;
    for (std::size_t start = 0; start < count; ++start) {
      if (marks[start] != Mark::kNew) continue;
      stack.push_back(Frame{start, 0});
      marks[start] = Mark::kOpen;
      while (!stack.empty()) {
        Frame& frame = stack.back();
        // Children are visited before the container is totalled, so each container is finished
        // after all of its children.
        if (frame.next < childCount(frame.container)) {
          const std::size_t next = child(frame.container, frame.next++);
          // A child still on the walk contains the current container, so this is a cycle.
          if (marks[next] == Mark::kOpen) RefuseCycle(stack, next);
          // A finished child is not walked again; its totals are reused below for every group or
          // instance that names it.
          if (marks[next] == Mark::kNew) {
            marks[next] = Mark::kOpen;
            stack.push_back(Frame{next, 0});
          }
          continue;
        }
        // All of this container's children are done here, so their sizes and depths are final.
        ExpandedCounts total = ownSize(frame.container);
        int deepest = 0;
        for (std::size_t k = 0; k < childCount(frame.container); ++k) {
          const std::size_t contents = child(frame.container, k);
          total.Add(size[contents]);
          deepest = std::max(deepest, depth[contents] + 1);
        }
        size[frame.container] = total;
        // The cap keeps depths from growing with long chains; any value above kMaxNestingDepth
        // already means refusal.
        depth[frame.container] = std::min(deepest, kMaxNestingDepth + 1);
        marks[frame.container] = Mark::kDone;
        stack.pop_back();
      }
    }
    // Only the top level's depth is refused, so a deep definition that nothing at the top reaches
    // is accepted.
    if (depth[0] > kMaxNestingDepth) {
      Refuse(Path{}, "groups and instances nest more than " + std::to_string(kMaxNestingDepth) + " levels deep");
    }
    // The room is measured now, with the description's own model in memory.
    const std::string problem = ExpansionProblem(size[0], memoryRoom_ ? *memoryRoom_ : MemoryRoom());
    if (!problem.empty()) Refuse(Path{}, problem);
  }

  template <class Frames>
  [[noreturn]] void RefuseCycle(const Frames& stack, std::size_t again) const {
    std::string chain;
    bool inCycle = false;
    for (const auto& frame : stack) {
      // The chain starts at the frame of the container met again and lists only definitions,
      // skipping groups: with A holding B and B holding A, it reads "A" -> "B" -> "A".
      if (frame.container == again) inCycle = true;
      // Definition names are stored at their container index minus 1.
      if (inCycle && IsDefinition(frame.container)) chain += Quoted(definitionNames_[frame.container - 1]) + " -> ";
    }
    chain += Quoted(definitionNames_[again - 1]);
    Refuse(Path{}, "a definition contains itself: " + chain);
  }

  // Containers 1 to n are definitions; 0 is the top level and those after n belong to groups.
  bool IsDefinition(std::size_t container) const { return container >= 1 && container <= definitionNames_.size(); }

  std::string folder_;
  // Its value, when given, replaces the process's measured room.
  std::optional<std::uint64_t> memoryRoom_;  // none: what the process may take when the model is checked
  std::unique_ptr<Model> model_;
  TestHooks hooks_;
  TextMap<std::int32_t> materialsByName_;
  // Maps a definition's name to its container index.
  TextMap<std::size_t> definitionsByName_;
  TextMap<std::int32_t> materialNameNumbers_;  // the names faces use
  // Indexed by the numbers that MaterialName gives out.
  std::vector<std::string> materialNames_;
  std::vector<std::string> definitionNames_;
};

}  // namespace

namespace {

// Parses with `parse` (given the builder, which takes the faces as they are read) and validates.
template <class Parse>
Description ReadParsed(const std::string& folder, std::optional<std::uint64_t> memoryRoom, const Parse& parse) {
  Description description;
  try {
    Builder builder(folder, memoryRoom);
    // The parser hands each face to builder.TakeFace as it reads it, so the faces are already in
    // the model when Build runs.
    JsonParseResult parsed = parse(builder);
    if (!parsed.ok) {
      // Unreadable input and syntax errors get a prefix; any other parse failure keeps its message
      // as it is.
      description.error = parsed.unreadable ? "cannot be read: " + parsed.error
                          : parsed.syntax   ? "not a model description: " + parsed.error
                                            : parsed.error;
      return description;
    }
    description = builder.Build(parsed.root);
  } catch (const DescriptionError& error) {
    // Replaced whole so that no partly built model or hooks survive a refusal.
    description = Description{};
    description.error = error.message;
  }
  return description;
}

}  // namespace

Description ReadDescription(std::string_view text, const std::string& folder) {
  // No room is given, so CheckExpansion measures the process's room itself.
  return ReadParsed(folder, std::nullopt, [text](Builder& builder) { return ParseJson(text, &builder); });
}

Description ReadDescription(std::string_view text, const std::string& folder, std::uint64_t memoryRoom) {
  return ReadParsed(folder, memoryRoom, [text](Builder& builder) { return ParseJson(text, &builder); });
}

Description ReadDescriptionFile(const std::string& path) {
  Description description;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  // Anything that cannot be opened, or is not a regular file, is refused before any parsing.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    description.error = path + ": cannot be opened as a file";
    return description;
  }
  const std::size_t slash = path.rfind('/');
  // The folder keeps its trailing '/': "models/house.json" gives "models/", and a bare name gives
  // "".
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  description = ReadParsed(folder, std::nullopt, [fd](Builder& builder) { return ParseJsonFile(fd, &builder); });
  ::close(fd);
  // Only failures get the path as a prefix, so the message names the file.
  if (!description.model) description.error = path + ": " + description.error;
  return description;
}

}  // namespace Tavrin::SketchUpReader
