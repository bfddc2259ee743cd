#include "components/sketchup_reader/json_tree.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Tavrin::SketchUpReader {

JsonValue::JsonValue() = default;
JsonValue::JsonValue(JsonValue&&) noexcept = default;
JsonValue& JsonValue::operator=(JsonValue&&) noexcept = default;
JsonValue::~JsonValue() = default;

std::size_t JsonValue::RowOf(std::size_t index) const {
  if (rowStarts.empty()) return rowSize == 0 ? 0 : index / rowSize;
  return static_cast<std::size_t>(std::upper_bound(rowStarts.begin(), rowStarts.end(), index) - rowStarts.begin() - 1);
}

void JsonValue::AddRow(std::size_t begin) {
  const std::size_t length = numbers.size() - begin;
  if (rowCount == 0) {
    rowSize = length;
  } else if (rowStarts.empty() && length != rowSize) {
    rowStarts.reserve(rowCount + 2);
    for (std::size_t row = 0; row <= rowCount; ++row) rowStarts.push_back(row * rowSize);
  }
  if (!rowStarts.empty()) rowStarts.push_back(numbers.size());
  ++rowCount;
}

std::size_t JsonValue::Size() const {
  switch (flat) {
    case Flat::kNumbers: return numbers.size();
    case Flat::kRows: return rowCount;
    case Flat::kNone: break;
  }
  return kind == Kind::kObject ? members.size() : items.size() + faceCount;
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const auto& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

void JsonValue::Unflatten() {
  if (flat == Flat::kNumbers) {
    items.reserve(numbers.size());
    for (double value : numbers) {
      JsonValue& item = items.emplace_back();
      item.kind = Kind::kNumber;
      item.number = value;
    }
  } else if (flat == Flat::kRows) {
    const std::size_t rows = RowCount();
    items.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
      JsonValue& item = items.emplace_back();
      item.kind = Kind::kArray;
      item.flat = Flat::kNumbers;
      item.numbers.assign(Row(row), Row(row) + RowSize(row));
    }
  }
  flat = Flat::kNone;
  numbers = {};
  rowCount = rowSize = 0;
  rowStarts = {};
}

const char* KindName(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::kNull: return "null";
    case JsonValue::Kind::kBool: return "a boolean";
    case JsonValue::Kind::kNumber: return "a number";
    case JsonValue::Kind::kString: return "a string";
    case JsonValue::Kind::kArray: return "an array";
    case JsonValue::Kind::kObject: return "an object";
  }
  return "a value";
}

namespace {

// Builds the tree from the parser's events. Open arrays and objects wait on a stack until they end;
// then they move into their parent.
class TreeBuilder {
 public:
  using Json = nlohmann::json;

  explicit TreeBuilder(FaceSink* sink) : sink_(sink) {}

  JsonValue root;
  std::string error;
  bool refusedFace = false;

  bool null() {
    EndRowEarly();
    return AddScalar(JsonValue{});
  }
  bool boolean(bool value) {
    EndRowEarly();
    JsonValue item;
    item.kind = JsonValue::Kind::kBool;
    item.boolean = value;
    return AddScalar(std::move(item));
  }
  bool number_integer(Json::number_integer_t value) { return AddNumber(static_cast<double>(value), nullptr); }
  bool number_unsigned(Json::number_unsigned_t value) { return AddNumber(static_cast<double>(value), nullptr); }
  bool number_float(Json::number_float_t value, const std::string& text) { return AddNumber(value, &text); }
  bool string(std::string& value) {
    EndRowEarly();
    JsonValue item;
    item.kind = JsonValue::Kind::kString;
    item.text = std::move(value);
    return AddScalar(std::move(item));
  }
  bool binary(Json::binary_t&) { return Fail("binary values are not JSON"); }

  bool start_object(std::size_t) {
    EndRowEarly();
    return Open(JsonValue::Kind::kObject);
  }
  bool key(std::string& name) {
    Frame& frame = stack_.back();
    if (frame.value.members.size() >= kMaxJsonMembers) {
      return Fail("an object with more than " + std::to_string(kMaxJsonMembers) + " members");
    }
    if (frame.value.Find(name) != nullptr) return Fail("the key \"" + name + "\" appears twice");
    frame.key = std::move(name);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) {
    EndRowEarly();
    if (!stack_.empty() && stack_.back().faces) return NotAFace(JsonValue::Kind::kArray);
    if (!stack_.empty()) {
      JsonValue& parent = stack_.back().value;
      if (parent.IsArray() && (parent.flat == JsonValue::Flat::kRows || (parent.flat == JsonValue::Flat::kNone && parent.items.empty()))) {
        // Probably one more row of numbers: its numbers go straight into the parent.
        if (stack_.size() >= kMaxJsonDepth) return Open(JsonValue::Kind::kArray);  // reports the depth
        inRow_ = true;
        rowBegin_ = parent.numbers.size();
        return true;
      }
    }
    return Open(JsonValue::Kind::kArray);
  }
  bool end_array() {
    if (inRow_) {
      inRow_ = false;
      JsonValue& parent = stack_.back().value;
      parent.flat = JsonValue::Flat::kRows;
      parent.AddRow(rowBegin_);
      return true;
    }
    return Close();
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& exception) {
    EndRowEarly();
    if (error.empty()) {
      // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." or
      // "[json.exception.out_of_range.406] number overflow parsing '1e400'"
      std::string text = exception.what();
      if (const std::size_t end = text.find("] "); text.rfind("[json.exception.", 0) == 0 && end != std::string::npos) {
        text.erase(0, end + 2);
      }
      const std::string marker = "parse error at ";
      if (text.rfind(marker, 0) == 0) {
        error = text.substr(marker.size());
      } else {
        Fail(text);
      }
    }
    return false;
  }

 private:
  struct Frame {
    JsonValue value;
    std::string key;     // objects: the key of the member being read
    bool faces = false;  // an array under the key "faces", read into the sink
  };

  bool NotAFace(JsonValue::Kind kind) {
    return Fail(std::string("expected an object, found ") + KindName(kind), /*syntax=*/false);
  }

  bool Open(JsonValue::Kind kind) {
    if (stack_.size() >= kMaxJsonDepth) {
      return Fail("values nest more than " + std::to_string(kMaxJsonDepth) + " levels deep");
    }
    if (!stack_.empty() && stack_.back().value.IsArray() && stack_.back().value.flat == JsonValue::Flat::kNumbers) {
      stack_.back().value.Unflatten();  // an array of numbers that goes on with something else
    }
    const bool faces = sink_ != nullptr && kind == JsonValue::Kind::kArray && !stack_.empty() &&
                       stack_.back().value.IsObject() && stack_.back().key == "faces";
    Frame& frame = stack_.emplace_back();
    frame.value.kind = kind;
    frame.faces = faces;
    return true;
  }

  bool Close() {
    JsonValue value = std::move(stack_.back().value);
    stack_.pop_back();
    if (stack_.empty()) {
      root = std::move(value);
      return true;
    }
    if (stack_.back().faces) {
      // Only objects reach here: everything else was refused on arrival.
      std::string problem;
      const std::size_t index = sink_->TakeFace(value, PathText(), problem);
      if (!problem.empty()) {
        error = std::move(problem);
        refusedFace = true;
        return false;
      }
      JsonValue& faces = stack_.back().value;
      if (faces.faceCount == 0) faces.firstFace = index;
      ++faces.faceCount;
      return true;
    }
    JsonValue& parent = stack_.back().value;
    if (parent.IsArray() && value.IsNumberArray() && (parent.flat == JsonValue::Flat::kRows || parent.items.empty())) {
      const std::size_t begin = parent.numbers.size();
      parent.numbers.append(value.numbers.begin(), value.numbers.end());
      parent.flat = JsonValue::Flat::kRows;
      parent.AddRow(begin);
      return true;
    }
    return Attach(std::move(value));
  }

  bool AddNumber(double value, const std::string* text) {
    if (!std::isfinite(value)) {
      return Fail("the number " + (text != nullptr ? *text : std::string()) + " is out of range");
    }
    if (inRow_) {
      stack_.back().value.numbers.push_back(value);
      return true;
    }
    if (!stack_.empty() && stack_.back().faces) return NotAFace(JsonValue::Kind::kNumber);
    if (stack_.empty()) {
      JsonValue item;
      item.kind = JsonValue::Kind::kNumber;
      item.number = value;
      root = std::move(item);
      return true;
    }
    JsonValue& parent = stack_.back().value;
    if (parent.IsArray() && (parent.flat == JsonValue::Flat::kNumbers || (parent.flat == JsonValue::Flat::kNone && parent.items.empty()))) {
      parent.flat = JsonValue::Flat::kNumbers;
      parent.numbers.push_back(value);
      return true;
    }
    JsonValue item;
    item.kind = JsonValue::Kind::kNumber;
    item.number = value;
    return Attach(std::move(item));
  }

  bool AddScalar(JsonValue item) {
    if (!stack_.empty() && stack_.back().faces) return NotAFace(item.kind);
    if (stack_.empty()) {
      root = std::move(item);
      return true;
    }
    return Attach(std::move(item));
  }

  // Adds a value that cannot be stored flat to the innermost open array or object.
  bool Attach(JsonValue item) {
    Frame& frame = stack_.back();
    if (frame.value.IsArray()) {
      if (frame.value.flat != JsonValue::Flat::kNone) frame.value.Unflatten();
      frame.value.items.push_back(std::move(item));
    } else {
      frame.value.members.emplace_back(std::move(frame.key), std::move(item));
      frame.key.clear();
    }
    return true;
  }

  // A row that turns out to hold more than numbers becomes an array of its own on the stack.
  void EndRowEarly() {
    if (!inRow_) return;
    inRow_ = false;
    JsonValue& parent = stack_.back().value;
    Frame frame;
    frame.value.kind = JsonValue::Kind::kArray;
    if (parent.numbers.size() > rowBegin_) {
      frame.value.flat = JsonValue::Flat::kNumbers;
      frame.value.numbers.assign(parent.numbers.begin() + rowBegin_, parent.numbers.end());
      parent.numbers.resize(rowBegin_);
    }
    stack_.push_back(std::move(frame));
  }

  bool Fail(std::string message, bool syntax = true) {
    error = Path() + message;
    refusedFace = !syntax;
    return false;
  }

  static void AppendIndex(std::string& path, std::size_t index) {
    path += '[';
    path += std::to_string(index);
    path += ']';
  }

  // Where the parser stands, as "materials[2].color[1]: ".
  std::string Path() const {
    std::string path = PathText();
    return path.empty() ? std::string() : path + ": ";
  }

  std::string PathText() const {
    std::string path;
    for (const Frame& frame : stack_) {
      if (frame.value.IsArray()) {
        AppendIndex(path, frame.value.Size());
      } else if (!frame.key.empty() || &frame != &stack_.back()) {
        if (!path.empty()) path += '.';
        path += frame.key;
      }
    }
    if (inRow_) {
      const JsonValue& parent = stack_.back().value;
      AppendIndex(path, parent.numbers.size() - rowBegin_);
    }
    return path;
  }

  FaceSink* sink_;
  std::vector<Frame> stack_;
  bool inRow_ = false;        // inside an array of numbers that is a row of the innermost open array
  std::size_t rowBegin_ = 0;  // where that row's numbers begin in the innermost array's numbers
};

}  // namespace

JsonParseResult ParseJson(std::string_view text, FaceSink* sink) {
  JsonParseResult result;
  TreeBuilder builder(sink);
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                            /*strict=*/true);
  if (!ok) {
    result.error = builder.error.empty() ? std::string("the text is not valid JSON") : builder.error;
    result.syntax = !builder.refusedFace;
    return result;
  }
  result.ok = true;
  result.root = std::move(builder.root);
  return result;
}

}  // namespace Tavrin::SketchUpReader
