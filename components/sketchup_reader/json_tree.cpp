#include "components/sketchup_reader/json_tree.h"

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "components/sketchup_reader/text.h"

namespace Tavrin::SketchUpReader {

// Items and members are copied into the arena as bytes, and nothing runs when the arena goes.
static_assert(std::is_trivially_copyable_v<JsonValue> && std::is_trivially_destructible_v<JsonValue>);
static_assert(sizeof(JsonValue) <= 56);

JsonValue JsonValue::Boolean(bool value) {
  JsonValue result;
  result.kind = Kind::kBool;
  result.boolean = value;
  return result;
}

JsonValue JsonValue::Number(double value) {
  JsonValue result;
  result.kind = Kind::kNumber;
  result.scalar_ = Scalar(value);
  return result;
}

JsonValue JsonValue::String(std::string_view text) {
  JsonValue result;
  result.kind = Kind::kString;
  result.scalar_ = Scalar(text);
  return result;
}

JsonValue JsonValue::Array(ArenaSpan<JsonValue> items) {
  JsonValue result;
  result.kind = Kind::kArray;
  result.scalar_ = Scalar(items);
  return result;
}

JsonValue JsonValue::Object(ArenaSpan<JsonMember> members) {
  JsonValue result;
  result.kind = Kind::kObject;
  result.scalar_ = Scalar(members);
  return result;
}

JsonValue JsonValue::FaceList(std::size_t first, std::size_t count) {
  JsonValue result;
  result.kind = Kind::kArray;
  result.faceList_ = true;
  result.scalar_ = Scalar(FaceRange{first, count});
  return result;
}

JsonValue JsonValue::Numbers(FlatValues<double> numbers) {
  JsonValue result;
  result.kind = Kind::kArray;
  result.flat = Flat::kNumbers;
  result.scalar_ = Scalar(FlatStorage{numbers.data(), numbers.size(), numbers.Block(), nullptr, 0, 0});
  return result;
}

JsonValue JsonValue::Rows(FlatValues<double> numbers, std::size_t rowCount, std::size_t rowSize, const std::size_t* rowStarts) {
  JsonValue result;
  result.kind = Kind::kArray;
  result.flat = Flat::kRows;
  result.scalar_ = Scalar(FlatStorage{numbers.data(), numbers.size(), numbers.Block(), rowStarts, rowCount, rowSize});
  return result;
}

JsonValue JsonValue::Rows(FlatValues<std::int32_t> integers, std::size_t rowCount, std::size_t rowSize,
                          const std::size_t* rowStarts) {
  JsonValue result;
  result.kind = Kind::kArray;
  result.flat = Flat::kRows;
  result.holdsIntegers = true;
  result.scalar_ = Scalar(FlatStorage{integers.data(), integers.size(), integers.Block(), rowStarts, rowCount, rowSize});
  return result;
}

std::size_t JsonValue::RowOf(std::size_t index) const {
  if (scalar_.flat.rowStarts == nullptr) return scalar_.flat.rowSize == 0 ? 0 : index / scalar_.flat.rowSize;
  const std::size_t* end = scalar_.flat.rowStarts + scalar_.flat.rowCount + 1;
  return static_cast<std::size_t>(std::upper_bound(scalar_.flat.rowStarts, end, index) - scalar_.flat.rowStarts - 1);
}

std::size_t JsonValue::Size() const {
  switch (flat) {
    case Flat::kNumbers: return scalar_.flat.count;
    case Flat::kRows: return scalar_.flat.rowCount;
    case Flat::kNone: break;
  }
  if (kind == Kind::kObject) return scalar_.members.size();
  if (kind != Kind::kArray) return 0;
  return faceList_ ? scalar_.faces.count : scalar_.items.size();
}

const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const JsonMember& member : Members()) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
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

// From this size on, a flat array keeps the block it was read into (a reader may take it whole, as
// a big mesh's points go into the model without a copy); a smaller one is copied into the arena.
constexpr std::size_t kOwnBlockBytes = std::size_t{1} << 20;

// Builds the tree from the parser's events. Each open array or object has a frame on a stack that
// gathers its contents; when it ends they are copied into the arena once, at their final size, and
// the frame's buffers stay for the next value at that depth, so that reading a value costs no heap
// block of its own.
class TreeBuilder final : public JsonPlace {
 public:
  explicit TreeBuilder(FaceSink* sink) : sink_(sink) {}

  Arena arena;
  JsonValue root;
  std::string error;
  bool refusedFace = false;

  bool Null() {
    EndRowEarly();
    return AddScalar(JsonValue{});
  }
  bool Boolean(bool value) {
    EndRowEarly();
    return AddScalar(JsonValue::Boolean(value));
  }
  // `token` is the number's text, for messages.
  bool Number(double value, std::string_view token) { return AddNumber(value, token); }
  // A number beyond the range of doubles.
  bool NumberOverflow(std::string_view token) {
    EndRowEarly();
    return Fail("number overflow parsing '" + std::string(token) + "'");
  }
  bool String(std::string_view value) {
    EndRowEarly();
    return AddScalar(JsonValue::String(arena.CopyText(value)));
  }

  bool StartObject() {
    EndRowEarly();
    return Open(JsonValue::Kind::kObject);
  }
  bool Key(std::string_view name) {
    Frame& frame = Top();
    if (frame.members.size() >= kMaxJsonMembers) {
      return Fail("an object with more than " + std::to_string(kMaxJsonMembers) + " members");
    }
    for (const JsonMember& member : frame.members) {
      if (member.key == name) return Fail("the key " + Quoted(name) + " appears twice");
    }
    frame.key = arena.CopyText(name);
    return true;
  }
  bool EndObject() { return Close(); }
  bool StartArray() {
    EndRowEarly();
    if (depth_ > 0 && Top().faces) return NotAFace(JsonValue::Kind::kArray);
    if (depth_ > 0) {
      Frame& parent = Top();
      if (parent.kind == JsonValue::Kind::kArray &&
          (parent.flat == JsonValue::Flat::kRows || (parent.flat == JsonValue::Flat::kNone && parent.items.empty()))) {
        // Probably one more row of numbers: its numbers go straight into the parent.
        if (depth_ >= kMaxJsonDepth) return Open(JsonValue::Kind::kArray);  // reports the depth
        inRow_ = true;
        rowBegin_ = parent.FlatCount();
        return true;
      }
    }
    return Open(JsonValue::Kind::kArray);
  }
  // Where Number would only append the next number of the innermost array: its numbers, or its
  // integers while it holds polygons as integers (for a number that is a whole number of 32 bits).
  // Both null when the next number needs more than that.
  struct NumberSlot {
    NumberArray* doubles = nullptr;
    FlatArray<std::int32_t>* integers = nullptr;
  };
  NumberSlot NextNumber() {
    if (depth_ == 0) return {};
    Frame& frame = Top();
    if (inRow_) return frame.holdsIntegers ? NumberSlot{nullptr, &frame.integers} : NumberSlot{&frame.numbers, nullptr};
    if (frame.kind == JsonValue::Kind::kArray && frame.flat == JsonValue::Flat::kNumbers && !frame.holdsIntegers && !frame.faces) {
      return NumberSlot{&frame.numbers, nullptr};
    }
    return {};
  }

  // EndArray and StartArray at once: an array ends, and the next item of the array that holds it is an
  // array too.
  bool NextArray() {
    if (!inRow_) return EndArray() && StartArray();
    // One more row of the same array (as EndArray and StartArray would make it).
    Frame& rows = Top();
    rows.flat = JsonValue::Flat::kRows;
    AddRow(rows, rowBegin_);
    rowBegin_ = rows.FlatCount();
    return true;
  }

  bool EndArray() {
    if (inRow_) {
      inRow_ = false;
      Frame& parent = Top();
      parent.flat = JsonValue::Flat::kRows;
      AddRow(parent, rowBegin_);
      return true;
    }
    return Close();
  }

  std::string Text() const override { return PathText(); }

 private:
  // An open array or object.
  struct Frame {
    JsonValue::Kind kind = JsonValue::Kind::kNull;
    JsonValue::Flat flat = JsonValue::Flat::kNone;
    bool holdsIntegers = false;  // as JsonValue::holdsIntegers
    bool faces = false;          // an array under the key "faces", read into the sink
    std::string_view key;        // objects: the key of the member being read
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;
    // Flat arrays: the numbers (or integers), and the rows as in JsonValue.
    NumberArray numbers;
    FlatArray<std::int32_t> integers;
    FlatArray<std::size_t> rowStarts;
    std::size_t rowCount = 0;
    std::size_t rowSize = 0;
    std::size_t firstFace = 0;
    std::size_t faceCount = 0;
    Arena::Position start;  // where the arena stood when the value began

    std::size_t Size() const {
      switch (flat) {
        case JsonValue::Flat::kNumbers: return numbers.size();
        case JsonValue::Flat::kRows: return rowCount;
        case JsonValue::Flat::kNone: break;
      }
      return kind == JsonValue::Kind::kObject ? members.size() : items.size() + faceCount;
    }
    std::size_t FlatCount() const { return holdsIntegers ? integers.size() : numbers.size(); }
    bool IsNumberArray() const { return kind == JsonValue::Kind::kArray && (flat == JsonValue::Flat::kNumbers || Size() == 0); }
  };

  Frame& Top() { return frames_[depth_ - 1]; }
  const Frame& Top() const { return frames_[depth_ - 1]; }

  // A new frame on the stack, reusing the buffers of the last one that stood at its depth.
  Frame& Push(JsonValue::Kind kind) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.kind = kind;
    frame.flat = JsonValue::Flat::kNone;
    frame.holdsIntegers = frame.faces = false;
    frame.key = {};
    frame.items.clear();
    frame.members.clear();
    frame.numbers.resize(0);
    frame.integers.resize(0);
    frame.rowStarts.resize(0);
    frame.rowCount = frame.rowSize = frame.firstFace = frame.faceCount = 0;
    frame.start = arena.Here();
    return frame;
  }

  static void HoldDoubles(Frame& frame) {
    if (!frame.holdsIntegers) return;
    frame.holdsIntegers = false;
    frame.numbers.resize(frame.integers.size());
    for (std::size_t i = 0; i < frame.integers.size(); ++i) frame.numbers[i] = frame.integers[i];
    frame.integers.resize(0);
  }

  // Makes the numbers from `begin` to the end one more row.
  static void AddRow(Frame& frame, std::size_t begin) {
    const std::size_t end = frame.FlatCount();
    const std::size_t length = end - begin;
    if (frame.rowCount == 0) {
      frame.rowSize = length;
    } else if (frame.rowStarts.empty() && length != frame.rowSize) {
      StartRowStarts(frame);
    }
    if (!frame.rowStarts.empty()) frame.rowStarts.push_back(end);
    ++frame.rowCount;
  }

  // The start of every row so far, for rows that turn out to differ in size (seldom: kept out of
  // AddRow, which runs for every row).
  [[gnu::noinline]] static void StartRowStarts(Frame& frame) {
    frame.rowStarts.resize(frame.rowCount + 1);
    for (std::size_t row = 0; row <= frame.rowCount; ++row) frame.rowStarts[row] = row * frame.rowSize;
  }

  // The values of `scratch` where the tree keeps them: its block itself when it is large (the
  // scratch starts afresh), a copy in the arena otherwise.
  template <class T>
  FlatValues<T> Keep(FlatArray<T>& scratch) {
    if (scratch.size() * sizeof(T) >= kOwnBlockBytes) {
      FlatArray<T>* block = arena.Make<FlatArray<T>>(std::move(scratch));
      scratch = FlatArray<T>();
      return FlatValues<T>(block->data(), block->size(), block);
    }
    return FlatValues<T>(arena.Copy(scratch.data(), scratch.size()), scratch.size(), nullptr);
  }

  // The value a frame has gathered, its contents in the arena.
  JsonValue Finish(Frame& frame) {
    if (frame.kind == JsonValue::Kind::kObject) {
      return JsonValue::Object(ArenaSpan<JsonMember>(arena.Copy(frame.members.data(), frame.members.size()), frame.members.size()));
    }
    if (frame.faces) return JsonValue::FaceList(frame.firstFace, frame.faceCount);
    switch (frame.flat) {
      case JsonValue::Flat::kNone: break;
      case JsonValue::Flat::kNumbers: return JsonValue::Numbers(Keep(frame.numbers));
      case JsonValue::Flat::kRows: {
        const std::size_t* rowStarts = frame.rowStarts.empty() ? nullptr : Keep(frame.rowStarts).data();
        return frame.holdsIntegers ? JsonValue::Rows(Keep(frame.integers), frame.rowCount, frame.rowSize, rowStarts)
                                   : JsonValue::Rows(Keep(frame.numbers), frame.rowCount, frame.rowSize, rowStarts);
      }
    }
    return JsonValue::Array(ArenaSpan<JsonValue>(arena.Copy(frame.items.data(), frame.items.size()), frame.items.size()));
  }

  // Turns a flat array into ordinary items.
  void Unflatten(Frame& frame) {
    HoldDoubles(frame);
    if (frame.flat == JsonValue::Flat::kNumbers) {
      frame.items.reserve(frame.numbers.size());
      for (double value : frame.numbers) frame.items.push_back(JsonValue::Number(value));
    } else if (frame.flat == JsonValue::Flat::kRows) {
      frame.items.reserve(frame.rowCount);
      for (std::size_t row = 0; row < frame.rowCount; ++row) {
        const std::size_t begin = frame.rowStarts.empty() ? row * frame.rowSize : frame.rowStarts[row];
        const std::size_t end = frame.rowStarts.empty() ? begin + frame.rowSize : frame.rowStarts[row + 1];
        const double* copy = arena.Copy(frame.numbers.data() + begin, end - begin);
        frame.items.push_back(JsonValue::Numbers(FlatValues<double>(copy, end - begin, nullptr)));
      }
    }
    frame.flat = JsonValue::Flat::kNone;
    frame.numbers.resize(0);
    frame.rowCount = frame.rowSize = 0;
    frame.rowStarts.resize(0);
  }

  bool NotAFace(JsonValue::Kind kind) {
    return Fail(std::string("expected an object, found ") + KindName(kind), /*syntax=*/false);
  }

  bool Open(JsonValue::Kind kind) {
    if (depth_ >= kMaxJsonDepth) {
      return Fail("values nest more than " + std::to_string(kMaxJsonDepth) + " levels deep");
    }
    if (depth_ > 0 && Top().kind == JsonValue::Kind::kArray && Top().flat == JsonValue::Flat::kNumbers) {
      Unflatten(Top());  // an array of numbers that goes on with something else
    }
    const bool inObject = kind == JsonValue::Kind::kArray && depth_ > 0 && Top().kind == JsonValue::Kind::kObject;
    const bool faces = sink_ != nullptr && inObject && Top().key == "faces";
    const bool polygons = inObject && depth_ >= 2 && frames_[depth_ - 2].faces && Top().key == "polygons";
    Frame& frame = Push(kind);
    frame.faces = faces;
    frame.holdsIntegers = polygons;
    return true;
  }

  bool Close() {
    Frame& closing = Top();
    Frame* parent = depth_ >= 2 ? &frames_[depth_ - 2] : nullptr;
    if (parent != nullptr && !parent->faces && parent->kind == JsonValue::Kind::kArray && closing.IsNumberArray() &&
        (parent->flat == JsonValue::Flat::kRows || parent->items.empty())) {
      // One more row of the parent.
      HoldDoubles(*parent);
      const std::size_t begin = parent->numbers.size();
      parent->numbers.append(closing.numbers.begin(), closing.numbers.end());
      parent->flat = JsonValue::Flat::kRows;
      AddRow(*parent, begin);
      --depth_;
      return true;
    }
    JsonValue value = Finish(closing);
    const Arena::Position start = closing.start;
    --depth_;
    if (parent == nullptr) {
      root = value;
      return true;
    }
    if (parent->faces) {
      // Only objects reach here: everything else was refused on arrival.
      std::string problem;
      const std::size_t index = sink_->TakeFace(value, *this, problem);
      arena.Rewind(start);  // the sink has taken what it keeps
      if (!problem.empty()) {
        error = std::move(problem);
        refusedFace = true;
        return false;
      }
      if (parent->faceCount == 0) parent->firstFace = index;
      ++parent->faceCount;
      return true;
    }
    return Attach(value);
  }

  bool AddNumber(double value, std::string_view token) {
    if (!std::isfinite(value)) return Fail("the number " + std::string(token) + " is out of range");
    if (inRow_) {
      Frame& rows = Top();
      if (rows.holdsIntegers) {
        // A double is a whole number of 32 bits exactly when it converts there and back unchanged;
        // the range is tested first, as converting a value beyond it is undefined.
        if (value >= -2147483648.0 && value <= 2147483647.0) {
          const auto integer = static_cast<std::int32_t>(value);
          if (static_cast<double>(integer) == value) {
            rows.integers.push_back(integer);
            return true;
          }
        }
        HoldDoubles(rows);
      }
      rows.numbers.push_back(value);
      return true;
    }
    if (depth_ > 0 && Top().faces) return NotAFace(JsonValue::Kind::kNumber);
    if (depth_ == 0) {
      root = JsonValue::Number(value);
      return true;
    }
    Frame& parent = Top();
    HoldDoubles(parent);
    if (parent.kind == JsonValue::Kind::kArray &&
        (parent.flat == JsonValue::Flat::kNumbers || (parent.flat == JsonValue::Flat::kNone && parent.items.empty()))) {
      parent.flat = JsonValue::Flat::kNumbers;
      parent.numbers.push_back(value);
      return true;
    }
    return Attach(JsonValue::Number(value));
  }

  bool AddScalar(const JsonValue& item) {
    if (depth_ > 0 && Top().faces) return NotAFace(item.kind);
    if (depth_ == 0) {
      root = item;
      return true;
    }
    return Attach(item);
  }

  // Adds a value that cannot be stored flat to the innermost open array or object.
  bool Attach(const JsonValue& item) {
    Frame& frame = Top();
    if (frame.kind == JsonValue::Kind::kArray) {
      if (frame.flat != JsonValue::Flat::kNone) Unflatten(frame);
      frame.items.push_back(item);
    } else {
      frame.members.push_back(JsonMember{frame.key, item});
      frame.key = {};
    }
    return true;
  }

  // A row that turns out to hold more than numbers becomes an array of its own on the stack.
  void EndRowEarly() {
    if (!inRow_) return;
    inRow_ = false;
    Frame& parent = Top();
    HoldDoubles(parent);
    Frame& frame = Push(JsonValue::Kind::kArray);
    Frame& rows = frames_[depth_ - 2];  // `parent` may have moved with the stack
    if (rows.numbers.size() > rowBegin_) {
      frame.flat = JsonValue::Flat::kNumbers;
      frame.numbers.assign(rows.numbers.begin() + rowBegin_, rows.numbers.end());
      rows.numbers.resize(rowBegin_);
    }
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
    for (std::size_t i = 0; i < depth_; ++i) {
      const Frame& frame = frames_[i];
      if (frame.kind == JsonValue::Kind::kArray) {
        AppendIndex(path, frame.Size());
      } else if (!frame.key.empty() || i + 1 != depth_) {
        if (!path.empty()) path += '.';
        path += EscapeControls(frame.key);
      }
    }
    if (inRow_) AppendIndex(path, Top().FlatCount() - rowBegin_);
    return path;
  }

  FaceSink* sink_;
  std::vector<Frame> frames_;  // the first depth_ are open; the rest keep their buffers for reuse
  std::size_t depth_ = 0;
  bool inRow_ = false;        // inside an array of numbers that is a row of the innermost open array
  std::size_t rowBegin_ = 0;  // where that row's numbers begin in the innermost array's numbers
};

// The text a piece at a time, from memory or from a file, so that a description of many megabytes
// is never held whole. The unread bytes are [next, end); *end is always '\0', which lets the
// scanners below test for the end of the piece only where they meet a '\0'.
class JsonInput {
 public:
  explicit JsonInput(std::string_view text) : memory_(text) {}
  explicit JsonInput(int fd) : fd_(fd) {}
  JsonInput(const JsonInput&) = delete;
  JsonInput& operator=(const JsonInput&) = delete;
  ~JsonInput() { std::free(buffer_); }

  const char* end = nullptr;
  bool exhausted = false;  // nothing more to read: `end` is the end of the text
  std::string problem;     // why the file could not be read (the text then counts as exhausted)

  // Reads more, keeping the bytes from `keep` on (a token being scanned, which must be whole in
  // the buffer: the buffer grows for a long one); `keep` then points at the same byte in the
  // buffer. False when nothing more could be read.
  bool More(const char*& keep) {
    if (exhausted) return false;
    const std::size_t kept = buffer_ == nullptr ? 0 : static_cast<std::size_t>(end - keep);
    if (kept > 0 && keep != buffer_) std::memmove(buffer_, keep, kept);
    if (kept + kMinimumRead > capacity_) {
      // A text in memory needs no more room than its size.
      const std::size_t piece = fd_ < 0 ? std::min(kPiece, memory_.size() + 1) : kPiece;
      const std::size_t capacity = std::max(capacity_ * 2, kept + piece);
      char* grown = static_cast<char*>(std::realloc(buffer_, capacity + 1));
      if (grown == nullptr) throw std::bad_alloc();
      buffer_ = grown;
      capacity_ = capacity;
    }
    const std::size_t got = Read(buffer_ + kept, capacity_ - kept);
    keep = buffer_;
    end = buffer_ + kept + got;
    buffer_[kept + got] = '\0';
    if (got == 0 || (fd_ < 0 && memory_.empty())) exhausted = true;
    return got > 0;
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 18;
  static constexpr std::size_t kMinimumRead = std::size_t{1} << 12;

  std::size_t Read(char* into, std::size_t room) {
    if (fd_ < 0) {
      const std::size_t count = std::min(room, memory_.size());
      std::memcpy(into, memory_.data(), count);
      memory_.remove_prefix(count);
      return count;
    }
    for (;;) {
      const ssize_t got = ::read(fd_, into, room);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) {
        problem = std::strerror(errno);
        return 0;
      }
    }
  }

  std::string_view memory_;
  int fd_ = -1;
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};

// Accepts every event: parsing with it only finds where and why a text is not JSON, in the words of
// nlohmann's parser ("line 1, column 16: syntax error while parsing value - unexpected '}'; ...").
struct SyntaxOnly {
  using Json = nlohmann::json;
  std::string message;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(std::string&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& exception) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    message = exception.what();
    if (const std::size_t end = message.find("] "); message.rfind("[json.exception.", 0) == 0 && end != std::string::npos) {
      message.erase(0, end + 2);
    }
    const std::string marker = "parse error at ";
    if (message.rfind(marker, 0) == 0) message.erase(0, marker.size());
    return false;
  }
};

std::string SyntaxMessage(std::string_view text) {
  SyntaxOnly handler;
  if (nlohmann::json::sax_parse(text.begin(), text.end(), &handler, nlohmann::json::input_format_t::json,
                                /*strict=*/true) ||
      handler.message.empty()) {
    return "the text is not valid JSON";
  }
  return handler.message;
}

// Powers of ten that doubles hold exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The correctly rounded double of a JSON number from its digits (`mantissa`, `digits` significant
// ones, times ten to `exponent`) for the numbers that need one rounding at most: the many short
// numbers of a model. False for the others (NumberValue reads them). An integer's value is taken as
// an integer, so "-0" is 0 (as nlohmann's parser reads it).
bool ShortNumberValue(bool negative, std::uint64_t mantissa, std::int64_t digits, std::int64_t exponent, bool integer,
                      double& value) {
  if (digits > 19) return false;
  if (integer) {
    value = static_cast<double>(mantissa);
    if (negative && mantissa != 0) value = -value;
    return true;
  }
  // Both the mantissa and the power of ten are exact, so one rounding gives the nearest double.
  if (mantissa <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / kExactPowers[-exponent] : value * kExactPowers[exponent];
    if (negative) value = -value;
    return true;
  }
  return false;
}

// The correctly rounded double of a JSON number's text (already checked), or infinity beyond the
// range of doubles.
double NumberValue(const char* first, const char* last, std::uint64_t mantissa, std::int64_t digits,
                   std::int64_t exponent, bool integer) {
  double value = 0.0;
  if (ShortNumberValue(*first == '-', mantissa, digits, exponent, integer, value)) return value;
  const auto [end, problem] = std::from_chars(first, last, value);
  if (problem == std::errc::result_out_of_range) {
    // Beyond the range either way: to infinity, or to zero (as strtod answers).
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(first, last);
    return ::strtod_l(copy.c_str(), nullptr, c);
  }
  return problem == std::errc() && end == last ? value : std::numeric_limits<double>::quiet_NaN();
}

// One pass over the text, handing every value to the builder as it is read. Its grammar is
// nlohmann's strict one (a byte order mark at the start, UTF-8 checked in strings, '\0' outside a
// string ends the text), so a text is refused at the same place; the wording of a syntax error is
// then asked of nlohmann's parser.
class JsonReader {
 public:
  JsonReader(JsonInput& input, TreeBuilder& builder) : input_(input), builder_(builder) {}

  enum class Outcome { kDone, kSyntax, kRefused };

  Outcome Run() {
    at_ = input_.end;
    input_.More(at_);
    if (static_cast<unsigned char>(*at_) == 0xEF) {
      if (!Have(3)) return Outcome::kSyntax;
      if (static_cast<unsigned char>(at_[1]) != 0xBB || static_cast<unsigned char>(at_[2]) != 0xBF) return Outcome::kSyntax;
      at_ += 3;
    }
    enum class Next { kValue, kKey, kAfterValue } next = Next::kValue;
    for (;;) {
      switch (next) {
        case Next::kValue: {
          const char c = SkipSpace();
          if (c == '{') {
            ++at_;
            if (!builder_.StartObject()) return Outcome::kRefused;
            if (SkipSpace() == '}') {
              ++at_;
              if (!builder_.EndObject()) return Outcome::kRefused;
              next = Next::kAfterValue;
            } else {
              open_.push_back('{');
              next = Next::kKey;
            }
            break;
          }
          if (c == '[') {
            ++at_;
            if (!builder_.StartArray()) return Outcome::kRefused;
            if (SkipSpace() == ']') {
              ++at_;
              if (!builder_.EndArray()) return Outcome::kRefused;
              next = Next::kAfterValue;
            } else {
              open_.push_back('[');
            }
            break;
          }
          bool accepted = true;
          if (IsNumberStart(c)) {
            if (!ReadNumbers(accepted)) return Outcome::kSyntax;
          } else if (c == '"') {
            if (!ReadString(text_)) return Outcome::kSyntax;
            accepted = builder_.String(text_);
          } else if (c == 't') {
            if (!ReadWord("true")) return Outcome::kSyntax;
            accepted = builder_.Boolean(true);
          } else if (c == 'f') {
            if (!ReadWord("false")) return Outcome::kSyntax;
            accepted = builder_.Boolean(false);
          } else if (c == 'n') {
            if (!ReadWord("null")) return Outcome::kSyntax;
            accepted = builder_.Null();
          } else {
            return Outcome::kSyntax;
          }
          if (!accepted) return Outcome::kRefused;
          next = Next::kAfterValue;
          break;
        }
        case Next::kKey:
          if (SkipSpace() != '"' || !ReadString(text_)) return Outcome::kSyntax;
          if (!builder_.Key(text_)) return Outcome::kRefused;
          if (SkipSpace() != ':') return Outcome::kSyntax;
          ++at_;
          next = Next::kValue;
          break;
        case Next::kAfterValue: {
          const char c = SkipSpace();
          if (open_.empty()) return c == '\0' ? Outcome::kDone : Outcome::kSyntax;
          const char container = open_.back();
          if (c == ',') {
            ++at_;
            next = container == '{' ? Next::kKey : Next::kValue;
          } else if (c == (container == '{' ? '}' : ']')) {
            ++at_;
            open_.pop_back();
            if (!(container == '{' ? builder_.EndObject() : builder_.EndArray())) return Outcome::kRefused;
          } else {
            return Outcome::kSyntax;
          }
          break;
        }
      }
    }
  }

 private:
  // True at the end of the bytes read so far while more may come.
  bool AtPieceEnd(const char* p) const { return p == input_.end && !input_.exhausted; }

  // The next byte that is not white space; '\0' at the end of the text.
  char SkipSpace() {
    for (;;) {
      char c = *at_;
      while (c == ' ' || c == '\n' || c == '\r' || c == '\t') c = *++at_;
      if (c != '\0' || !AtPieceEnd(at_)) return c;
      input_.More(at_);
    }
  }

  // At least `count` bytes from at_ on, unless the text ends first.
  bool Have(std::size_t count) {
    while (static_cast<std::size_t>(input_.end - at_) < count) {
      if (!input_.More(at_)) return false;
    }
    return true;
  }

  bool ReadWord(std::string_view word) {
    Have(word.size());
    if (static_cast<std::size_t>(input_.end - at_) < word.size() || std::memcmp(at_, word.data(), word.size()) != 0) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  // Reads the number at at_ and, in an array, the numbers that follow it a comma apart, and the next
  // arrays of numbers in the same array ("1,2],[3,4"), as the steps through kAfterValue and kValue
  // would read them one by one; false when the text there is not a number, `accepted` false when
  // the builder refuses a value. A number that the builder would only append to the array's numbers
  // is appended here.
  bool ReadNumbers(bool& accepted) {
    if (open_.empty() || open_.back() != '[') return ReadNumber(accepted);
    accepted = true;
    for (;;) {
      const TreeBuilder::NumberSlot slot = builder_.NextNumber();
      if ((slot.doubles == nullptr && slot.integers == nullptr) || !AppendNumbers(slot)) {
        if (!ReadNumber(accepted)) return false;
        if (!accepted) return true;
        if (NumberFollows()) {
          ++at_;
          continue;
        }
      }
      // The array ends, and another one of numbers follows it in the array that holds it. Its '['
      // stands in open_ for the next one.
      if (at_[0] != ']' || at_[1] != ',' || at_[2] != '[' || !IsNumberStart(at_[3])) return true;
      if (open_.size() < 2 || open_[open_.size() - 2] != '[') return true;
      at_ += 3;
      if (!builder_.NextArray()) {
        accepted = false;
        return true;
      }
    }
  }

  static bool IsNumberStart(char c) { return c == '-' || IsDigit(c); }
  // True at a comma and a number (in an array: the next item).
  bool NumberFollows() const { return *at_ == ',' && IsNumberStart(at_[1]); }

  // Appends the numbers from at_ on to `slot` while it takes them as they are: true when it took the
  // last one that follows; false when at_ stands at one that it does not take (for ReadNumber).
  bool AppendNumbers(const TreeBuilder::NumberSlot& slot) {
    for (;;) {
      const NumberScan scan = ScanNumber(at_);
      if (!scan.complete || AtPieceEnd(scan.stop)) return false;
      if (slot.integers != nullptr) {
        // An integer of at most 9 digits is a whole number of 32 bits.
        if (!scan.integer || scan.digits > 9) return false;
        const auto integer = static_cast<std::int32_t>(scan.mantissa);
        slot.integers->push_back(scan.negative ? -integer : integer);
      } else {
        double value = 0.0;
        if (!ShortNumberValue(scan.negative, scan.mantissa, scan.digits, scan.exponent, scan.integer, value)) return false;
        slot.doubles->push_back(value);
      }
      at_ = scan.stop;
      if (!NumberFollows()) return true;
      ++at_;
    }
  }

  // Reads the number at at_ and hands it to the builder (`accepted` is its answer); false when the
  // text there is not a number.
  bool ReadNumber(bool& accepted) {
    for (;;) {
      const NumberScan scan = ScanNumber(at_);
      if (AtPieceEnd(scan.stop)) {
        input_.More(at_);
        continue;
      }
      if (!scan.complete) return false;
      const std::string_view token(at_, static_cast<std::size_t>(scan.stop - at_));
      const double value = NumberValue(at_, scan.stop, scan.mantissa, scan.digits, scan.exponent, scan.integer);
      at_ = scan.stop;
      accepted = std::isfinite(value) ? builder_.Number(value, token) : builder_.NumberOverflow(token);
      return true;
    }
  }

  struct NumberScan {
    const char* stop = nullptr;  // where the number ends, or where it goes wrong
    bool complete = false;
    bool negative = false;
    bool integer = true;
    std::uint64_t mantissa = 0;  // the significant digits, while there are at most 19
    std::int64_t digits = 0;     // significant digits, from the first that is not 0
    std::int64_t exponent = 0;   // the value is mantissa * 10^exponent while digits <= 19
  };

  // The value of a digit; above 9 for any other character.
  static unsigned Digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }
  static bool IsDigit(char c) { return Digit(c) <= 9; }

  // The digits are gathered in locals rather than in the answer, so that they stay in registers. The
  // mantissa takes every significant digit: beyond 19 it wraps, and is not used.
  static NumberScan ScanNumber(const char* p) {
    NumberScan scan;
    std::uint64_t mantissa = 0;
    std::int64_t digits = 0;
    std::int64_t exponent = 0;
    if (*p == '-') {
      scan.negative = true;
      ++p;
    }
    if (*p == '0') {
      ++p;
    } else if (IsDigit(*p)) {
      // The first digit is not 0, so every digit of the integer part is significant.
      const char* first = p;
      for (unsigned digit = Digit(*p); digit <= 9; digit = Digit(*++p)) mantissa = mantissa * 10 + digit;
      digits = p - first;
    } else {
      scan.stop = p;
      return scan;
    }
    if (*p == '.') {
      scan.integer = false;
      if (!IsDigit(*++p)) {
        scan.stop = p;
        return scan;
      }
      const char* first = p;
      // Zeros before the first significant digit only scale the value.
      if (digits == 0) {
        while (*p == '0') ++p;
      }
      const char* significant = p;
      for (unsigned digit = Digit(*p); digit <= 9; digit = Digit(*++p)) mantissa = mantissa * 10 + digit;
      digits += p - significant;
      exponent = first - p;
    }
    if (*p == 'e' || *p == 'E') {
      scan.integer = false;
      ++p;
      bool negative = false;
      if (*p == '+' || *p == '-') negative = *p++ == '-';
      if (!IsDigit(*p)) {
        scan.stop = p;
        return scan;
      }
      std::int64_t value = 0;
      for (; IsDigit(*p); ++p) {
        if (value < 1000000) value = value * 10 + (*p - '0');
      }
      exponent += negative ? -value : value;
    }
    scan.stop = p;
    scan.complete = true;
    scan.mantissa = mantissa;
    scan.digits = digits;
    scan.exponent = exponent;
    return scan;
  }

  // Reads the string whose quote is at at_ into `out`; false when it is not a valid one.
  bool ReadString(std::string& out) {
    for (;;) {
      out.clear();
      const auto result = ScanString(out);
      if (result == Scan::kMore) {
        input_.More(at_);
        continue;
      }
      return result == Scan::kDone;
    }
  }

  enum class Scan { kDone, kBad, kMore };

  Scan ScanString(std::string& out) {
    const char* p = at_ + 1;
    const auto byte = [](const char* q) { return static_cast<unsigned char>(*q); };
    for (;;) {
      const char* run = p;
      while (byte(p) >= 0x20 && byte(p) < 0x80 && *p != '"' && *p != '\\') ++p;
      out.append(run, p);
      const unsigned char c = byte(p);
      if (c == '"') {
        at_ = p + 1;
        return Scan::kDone;
      }
      if (c < 0x20) return c == 0 && AtPieceEnd(p) ? Scan::kMore : Scan::kBad;
      if (c == '\\') {
        const char* escape = p;
        if (AtPieceEnd(p + 1)) return Scan::kMore;
        switch (p[1]) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            std::uint32_t code = 0;
            const Scan hex = Hex(p + 2, code);
            if (hex != Scan::kDone) return hex;
            p += 6;
            if (code >= 0xDC00 && code <= 0xDFFF) return Scan::kBad;
            if (code >= 0xD800 && code <= 0xDBFF) {
              if (AtPieceEnd(p) || AtPieceEnd(p + 1)) return Scan::kMore;
              if (p[0] != '\\' || p[1] != 'u') return Scan::kBad;
              std::uint32_t low = 0;
              const Scan second = Hex(p + 2, low);
              if (second != Scan::kDone) return second;
              if (low < 0xDC00 || low > 0xDFFF) return Scan::kBad;
              p += 6;
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            AppendUtf8(out, code);
            continue;
          }
          default: return Scan::kBad;
        }
        p = escape + 2;
        continue;
      }
      // A byte of a UTF-8 sequence: the ranges of RFC 3629, as nlohmann's parser checks them.
      int following = 0;
      unsigned char low = 0x80, high = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        following = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        following = 2;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        following = 3;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
      } else {
        return Scan::kBad;
      }
      for (int i = 1; i <= following; ++i) {
        if (AtPieceEnd(p + i)) return Scan::kMore;
        const unsigned char next = byte(p + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return Scan::kBad;
      }
      out.append(p, p + following + 1);
      p += following + 1;
    }
  }

  // Four hex digits from `p`.
  Scan Hex(const char* p, std::uint32_t& code) const {
    for (int i = 0; i < 4; ++i) {
      if (AtPieceEnd(p + i)) return Scan::kMore;
      const char c = p[i];
      std::uint32_t value = 0;
      if (c >= '0' && c <= '9') {
        value = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return Scan::kBad;
      }
      code = code * 16 + value;
    }
    return Scan::kDone;
  }

  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  JsonInput& input_;
  TreeBuilder& builder_;
  const char* at_ = nullptr;
  std::string open_;  // the open objects ('{') and arrays ('[')
  std::string text_;  // the string or key being read
};

// Reads the whole text of `fd` from its start, for the message of a syntax error.
std::string WholeFile(int fd) {
  std::string text;
  if (::lseek(fd, 0, SEEK_SET) != 0) return text;
  char piece[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(piece, static_cast<std::size_t>(got));
  }
  return text;
}

JsonParseResult Parse(JsonInput& input, FaceSink* sink, const std::function<std::string()>& wholeText) {
  JsonParseResult result;
  TreeBuilder builder(sink);
  JsonReader reader(input, builder);
  const JsonReader::Outcome outcome = reader.Run();
  if (!input.problem.empty()) {
    result.error = input.problem;
    result.unreadable = true;
    return result;
  }
  switch (outcome) {
    case JsonReader::Outcome::kDone:
      result.ok = true;
      result.arena = std::move(builder.arena);
      result.root = builder.root;
      break;
    case JsonReader::Outcome::kSyntax:
      result.error = SyntaxMessage(wholeText());
      break;
    case JsonReader::Outcome::kRefused:
      result.error = builder.error.empty() ? std::string("the text is not valid JSON") : builder.error;
      result.syntax = !builder.refusedFace;
      break;
  }
  return result;
}

}  // namespace

JsonParseResult ParseJson(std::string_view text, FaceSink* sink) {
  JsonInput input(text);
  return Parse(input, sink, [text] { return std::string(text); });
}

JsonParseResult ParseJsonFile(int fd, FaceSink* sink) {
  JsonInput input(fd);
  return Parse(input, sink, [fd] { return WholeFile(fd); });
}

}  // namespace Tavrin::SketchUpReader
