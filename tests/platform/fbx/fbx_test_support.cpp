/*
 * Supports the FBX writer tests from both sides of a written file. AddMeshNode builds scenes, and
 * ReadBytes hands a file's bytes to a strict parser. The parser turns them into a Record tree, or
 * stops at the first layout violation with a message and its byte offset. Find, FindAll, FindP,
 * Ints and Doubles pull records and array values out of that tree. ReadWithAssimp, FindNode and
 * WorldMatrix read the same file through Assimp, and AssimpWarnings collects Assimp's global log
 * while it lives.
 */
#include "tests/platform/fbx/fbx_test_support.h"

#include <assimp/DefaultLogger.hpp>
#include <assimp/LogStream.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Tavrin::Platform::Fbx::Testing {

MeshNode AddMeshNode(Manager& manager, Scene& scene, const char* name, const char* meshName) {
  // The mesh takes the node's name when meshName is null, and the node becomes a direct child of
  // the scene's root.
  MeshNode made{manager.Create<Node>(name), manager.Create<Mesh>(meshName != nullptr ? meshName : name)};
  made.node->SetNodeAttribute(made.mesh);
  scene.GetRootNode()->AddChild(made.node);
  return made;
}

// Binary mode keeps newline translation from altering the bytes the parser checks.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {

// A forward-only cursor over the file. Each Read or ReadText checks the remaining length before
// copying, and every failure goes through Fail, so error_ holds the first violation. The parser
// keeps references to the bytes and the error string, so both must outlive it.
class Parser {
 public:
  Parser(const std::string& bytes, std::string& error) : bytes_(bytes), error_(error) {}

  bool Parse(std::vector<Record>& records) {
    static const char kHeader[] = "Kaydara FBX Binary  \0\x1a\0";
    // The 27 bytes are the 23-byte magic plus the 4-byte version that follows it.
    if (bytes_.size() < 27 || std::memcmp(bytes_.data(), kHeader, 23) != 0) {
      return Fail("bad header magic");
    }
    std::uint32_t version = 0;
    pos_ = 23;
    if (!Read(version) || version != 7400) return Fail("version is not 7400");
    // Top-level records run until a null record, after which only the footer may follow.
    for (;;) {
      bool isNull = false;
      Record r;
      if (!ParseRecord(r, isNull)) return false;
      if (isNull) break;
      records.push_back(std::move(r));
    }
    return ParseFooter();
  }

 private:
  // The offset is pos_ when the check fails, which for record checks lies after the fields already
  // read.
  bool Fail(const std::string& what) {
    error_ = what + " at offset " + std::to_string(pos_);
    return false;
  }

  template <typename T>
  bool Read(T& value) {
    // Subtracting before comparing keeps pos_ + sizeof(T) from overflowing; values are copied in
    // host byte order.
    if (bytes_.size() - pos_ < sizeof(T)) return Fail("unexpected end of file");
    std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  bool ReadText(std::size_t size, std::string& text) {
    if (bytes_.size() - pos_ < size) return Fail("unexpected end of file");
    text.assign(bytes_.data() + pos_, size);
    pos_ += size;
    return true;
  }

  bool IsZero(std::size_t from, std::size_t count) const {
    for (std::size_t i = from; i < from + count; ++i) {
      if (bytes_[i] != 0) return false;
    }
    return true;
  }

  // Each property is a one-byte type code followed by its payload, and values are added to r in
  // file order.
  bool ParseProperty(Record& r) {
    char code = 0;
    if (!Read(code)) return false;
    switch (code) {
      case 'Y': { std::int16_t v = 0; if (!Read(v)) return false; r.Add(Property::Int16(v)); return true; }
      case 'C': {
        std::uint8_t v = 0;
        if (!Read(v)) return false;
        if (v > 1) return Fail("bool property not 0 or 1");
        r.Add(Property::Bool(v != 0));
        return true;
      }
      case 'I': { std::int32_t v = 0; if (!Read(v)) return false; r.Add(Property::Int32(v)); return true; }
      case 'F': { float v = 0; if (!Read(v)) return false; r.Add(Property::Float(v)); return true; }
      case 'D': { double v = 0; if (!Read(v)) return false; r.Add(Property::Double(v)); return true; }
      case 'L': { std::int64_t v = 0; if (!Read(v)) return false; r.Add(Property::Int64(v)); return true; }
      // S and R share one layout, a 32-bit byte count then that many bytes; only the property kind
      // differs.
      case 'S': case 'R': {
        std::uint32_t size = 0;
        std::string text;
        if (!Read(size) || !ReadText(size, text)) return false;
        r.Add(code == 'S' ? Property::String(text) : Property::Raw(text));
        return true;
      }
      case 'd': case 'i': {
        std::uint32_t count = 0, encoding = 0, length = 0;
        if (!Read(count) || !Read(encoding) || !Read(length)) return false;
        if (encoding != 0) return Fail("compressed array");
        const std::size_t element = code == 'd' ? 8 : 4;
        // The product is taken in 64 bits so a large count cannot wrap; three doubles need a
        // length of exactly 24, three int32 values 12.
        if (length != std::uint64_t(count) * element) return Fail("array byte length mismatch");
        if (bytes_.size() - pos_ < length) return Fail("array past the end of file");
        if (code == 'd') {
          std::vector<double> values(count);
          if (length > 0) std::memcpy(values.data(), bytes_.data() + pos_, length);
          r.Add(Property::DoubleArray(std::move(values)));
        } else {
          std::vector<std::int32_t> values(count);
          if (length > 0) std::memcpy(values.data(), bytes_.data() + pos_, length);
          r.Add(Property::Int32Array(std::move(values)));
        }
        pos_ += length;
        return true;
      }
      default: return Fail(std::string("unknown property code ") + code);
    }
  }

  // A record header is 13 bytes: absolute end offset, property count, property list byte length
  // and a one-byte name length. Thirteen zero bytes form the null record that closes a list of
  // siblings.
  bool ParseRecord(Record& r, bool& isNull) {
    const std::size_t start = pos_;
    std::uint32_t end = 0, count = 0, listLength = 0;
    std::uint8_t nameLength = 0;
    if (!Read(end) || !Read(count) || !Read(listLength) || !Read(nameLength)) return false;
    if (end == 0 && count == 0 && listLength == 0 && nameLength == 0) {
      isNull = true;
      return true;
    }
    if (end <= start || end > bytes_.size()) return Fail("end offset out of range");
    if (!ReadText(nameLength, r.name)) return false;
    const std::size_t listStart = pos_;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!ParseProperty(r)) return false;
    }
    if (pos_ - listStart != listLength) return Fail("property list length mismatch in " + r.name);
    // Bytes left before end can only be nested records, closed by a null record, hence the 13-byte
    // room check on each round.
    if (pos_ < end) {
      for (;;) {
        if (end - pos_ < 13) return Fail("record " + r.name + " lacks its null record");
        bool childNull = false;
        Record child;
        if (!ParseRecord(child, childNull)) return false;
        if (childNull) break;
        r.children.push_back(std::move(child));
      }
      // A record with properties and no children must end right after its properties, without a
      // null record.
      if (r.children.empty() && count > 0) return Fail("needless null record in " + r.name);
    } else if (count == 0) {
      return Fail("record " + r.name + " without properties lacks its null record");
    }
    if (pos_ != end) return Fail("end offset of " + r.name + " does not match its content");
    return true;
  }

  bool ParseFooter() {
    static const unsigned char kId[16] = {0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                          0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
    static const unsigned char kMagic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                             0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
    // Aligns the bytes after the 16-byte id to 16, using a full 16 when already aligned. At pos_
    // 1000 the id ends at 1016 and padding is 8; at pos_ 1008 it ends at 1024 and padding is 16.
    std::size_t padding = (16 - (pos_ + 16) % 16) % 16;
    if (padding == 0) padding = 16;
    // After the padding come 4 zero bytes, the 4-byte version, 120 zero bytes and a 16-byte magic,
    // which must end the file exactly.
    const std::size_t expected = pos_ + 16 + padding + 4 + 4 + 120 + 16;
    if (bytes_.size() != expected) return Fail("file size does not end with the footer");
    if (std::memcmp(bytes_.data() + pos_, kId, 16) != 0) return Fail("bad footer id");
    pos_ += 16;
    if (!IsZero(pos_, padding + 4)) return Fail("footer padding not zero");
    pos_ += padding + 4;
    std::uint32_t version = 0;
    Read(version);
    if (version != 7400) return Fail("footer version is not 7400");
    if (!IsZero(pos_, 120)) return Fail("footer zeros not zero");
    pos_ += 120;
    if (std::memcmp(bytes_.data() + pos_, kMagic, 16) != 0) return Fail("bad footer magic");
    return true;
  }

  const std::string& bytes_;
  std::string& error_;
  std::size_t pos_ = 0;
};

}  // namespace

bool ReadBinaryRecords(const std::string& bytes, std::vector<Record>& records,
                       std::string& error) {
  // Cleared first, so after a failure only the records read before it remain.
  records.clear();
  return Parser(bytes, error).Parse(records);
}

// Linear search for the first match; the pointer stays valid only while the vector is unchanged.
const Record* Find(const std::vector<Record>& records, std::string_view name) {
  for (const Record& r : records) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

const Record* Find(const Record& parent, std::string_view name) {
  return Find(parent.children, name);
}

std::vector<const Record*> FindAll(const Record& parent, std::string_view name) {
  std::vector<const Record*> found;
  for (const Record& r : parent.children) {
    if (r.name == name) found.push_back(&r);
  }
  return found;
}

// Matches a P record by the text of its first property, skipping P records that have none.
const Record* FindP(const Record& object, std::string_view propertyName) {
  const Record* properties = Find(object, "Properties70");
  if (!properties) return nullptr;
  for (const Record& p : properties->children) {
    if (!p.properties.empty() && p.properties[0].AsText() == propertyName) return &p;
  }
  return nullptr;
}

// The code check is non-fatal; the copy takes ArrayCount elements of 4 bytes from ArrayData.
std::vector<int> Ints(const Property& array) {
  EXPECT_EQ(array.Code(), 'i');
  std::vector<int> values(array.ArrayCount());
  if (!values.empty()) std::memcpy(values.data(), array.ArrayData(), values.size() * 4);
  return values;
}

std::vector<double> Doubles(const Property& array) {
  EXPECT_EQ(array.Code(), 'd');
  std::vector<double> values(array.ArrayCount());
  if (!values.empty()) std::memcpy(values.data(), array.ArrayData(), values.size() * 8);
  return values;
}

const aiScene* ReadWithAssimp(Assimp::Importer& importer, const std::string& path) {
  // With pivot preservation off, Assimp folds pivots into each node's matrix instead of adding
  // helper nodes, so names and transforms compare directly.
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  // The check is non-fatal, so the test goes on and the caller receives null.
  EXPECT_NE(scene, nullptr) << "Assimp cannot read " << path << ": " << importer.GetErrorString();
  return scene;
}

namespace {

class CollectingStream : public Assimp::LogStream {
 public:
  explicit CollectingStream(std::vector<std::string>& messages) : messages_(messages) {}
  void write(const char* message) override { messages_.emplace_back(message); }

 private:
  std::vector<std::string>& messages_;
};

}  // namespace

AssimpWarnings::AssimpWarnings() {
  // Creates the global logger with no log file; only warnings and errors reach the collecting
  // stream.
  Assimp::DefaultLogger::create(nullptr, Assimp::Logger::NORMAL, 0);
  // The logger owns the stream and deletes it in kill().
  Assimp::DefaultLogger::get()->attachStream(new CollectingStream(messages_),
                                             Assimp::Logger::Warn | Assimp::Logger::Err);
}

// Killing the logger ends the stream's writes into messages_.
AssimpWarnings::~AssimpWarnings() { Assimp::DefaultLogger::kill(); }

const aiNode* FindNode(const aiNode* root, const std::string& name) {
  return root ? root->FindNode(name.c_str()) : nullptr;
}

aiMatrix4x4 WorldMatrix(const aiNode* node) {
  aiMatrix4x4 m;
  // Each parent multiplies on the left: for root R, parent P and child C the result is R * P * C,
  // the root's own transform included.
  for (; node; node = node->mParent) m = node->mTransformation * m;
  return m;
}

}  // namespace Tavrin::Platform::Fbx::Testing
