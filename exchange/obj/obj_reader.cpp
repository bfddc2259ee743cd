#include "exchange/obj/obj_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <map>
#include <span>
#include <new>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <ext/stdio_filebuf.h>
#include <osg/Array>
#include <sys/stat.h>

#include "exchange/obj/obj_line_reader.h"
#include "exchange/obj/obj_number_scan.h"
#include "exchange/obj/polygon_triangulation.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/osg_basic_table.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform_node.h"
#include "platform/file_probe.h"
#include "platform/huge_pages.h"

namespace Tavrin {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool IsFinite(float value) { return std::isfinite(value); }
bool IsFinite(const osg::Vec3f& v) { return IsFinite(v.x()) && IsFinite(v.y()) && IsFinite(v.z()); }
bool IsFinite(const osg::Vec2f& v) { return IsFinite(v.x()) && IsFinite(v.y()); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first blank-separated word of `text` (which starts with no blank), and `text` after it and
// the blanks that follow it.
std::string_view TakeWord(std::string_view& text) {
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  while (end < text.size() && IsBlank(text[end])) ++end;
  text.remove_prefix(end);
  return word;
}

bool IsNumber(std::string_view word) {
  std::size_t pos = 0;
  float value = 0.0f;
  return ObjFormat::ScanFloat(word, pos, value) && pos == word.size();
}

// The texture file of a "map_Kd" operand: the options in front of it ("-o 0.1 0.2", "-clamp on",
// "-type sphere", ...) are skipped with their operands, and the rest is the name, inner blanks
// kept. An operand is only taken while text is left after it, so that the name is never used up;
// an unknown option or one without its operands ends the options, and the name starts there.
std::string_view TextureFileAfterOptions(std::string_view operand) {
  struct Option {
    std::string_view name;
    int minimum, maximum;    // how many numbers follow it
    std::string_view words;  // else the one word that follows it, out of these; "*" for any word
  };
  static constexpr Option kOptions[] = {
      {"-o", 1, 3, {}},         {"-s", 1, 3, {}},          {"-t", 1, 3, {}},
      {"-mm", 2, 2, {}},        {"-bm", 1, 1, {}},         {"-boost", 1, 1, {}},
      {"-texres", 1, 1, {}},    {"-clamp", 0, 0, "on off"}, {"-blendu", 0, 0, "on off"},
      {"-blendv", 0, 0, "on off"}, {"-cc", 0, 0, "on off"}, {"-imfchan", 0, 0, "r g b m l z"},
      {"-type", 0, 0, "*"},
  };
  while (!operand.empty() && operand.front() == '-') {
    std::string_view rest = operand;
    const std::string_view name = TakeWord(rest);
    const Option* option = nullptr;
    for (const Option& candidate : kOptions) {
      if (candidate.name == name) option = &candidate;
    }
    if (option == nullptr) break;
    bool complete = false;
    if (!option->words.empty()) {
      std::string_view after = rest;
      const std::string_view word = TakeWord(after);
      bool allowed = option->words == "*";
      for (std::string_view words = option->words; !allowed && !words.empty();) allowed = TakeWord(words) == word;
      complete = allowed && !word.empty() && !after.empty();
      if (complete) rest = after;
    } else {
      int taken = 0;
      while (taken < option->maximum) {
        std::string_view after = rest;
        if (!IsNumber(TakeWord(after)) || after.empty()) break;
        rest = after;
        ++taken;
      }
      complete = taken >= option->minimum;
    }
    if (!complete) break;
    operand = rest;
  }
  return operand;
}

// What a vertex of the document carries until a corner gives it more.
const osg::Vec3f kVertexNormal(0.0f, 0.0f, 1.0f);
const osg::Vec2f kVertexCoordinate(0.0f, 0.0f);
// What a normal or texture-coordinate number that names no value read gives.
const osg::Vec3f kMissingNormal(0.0f, 1.0f, 0.0f);
const osg::Vec2f kMissingCoordinate(0.0f, 0.0f);

// One face corner as read: the position as a 0-based file number, the attributes as 0-based numbers
// into the file's lists (checked when they are looked up).
struct Corner {
  std::int64_t position = 0;
  std::int64_t coordinate = 0;
  std::int64_t normal = 0;
  bool hasCoordinate = false;
  bool hasNormal = false;
};

// 1-based numbers count forwards, negative ones back from the end of the `count` values read so far;
// 0 names nothing (-1).
std::int64_t ResolveObjIndex(int number, std::int64_t count) {
  if (number > 0) return static_cast<std::int64_t>(number) - 1;
  if (number < 0) return count + number;
  return -1;
}

// The 3D object of one (material, group, texture-coordinate kind) and what its faces left to do.
struct ObjectRecord {
  CTavrinGeometry* geometry = nullptr;
  CTavrinPolygonsTable* polygons = nullptr;
  int hasNormals = -1;  // -1 before its first face, then whether every face gave normals
  // The faces of more than four corners, their table positions one face after the other.
  std::vector<int> pendingCorners;
  std::vector<std::size_t> pendingEnds;
};

enum class CornerForm { kPosition, kPositionTexture, kPositionNormal, kAll };

class ObjParser {
 public:
  explicit ObjParser(CTavrinDocument* document);

  void ParseObjFile(const CTavrinString& path);
  void ParseObjText(std::string_view text, const CTavrinObjReader::LibraryLookup& libraries);
  // Makes ParseObjFile read only these files: the OBJ file and every library it names.
  void ExpectFiles(const Platform::FileIdentity& obj, const Platform::FileIdentity& library) {
    expectedObj_ = obj;
    expectedLibrary_ = library;
    checkFiles_ = true;
  }
  // The file that was not the one expected, and why; empty when every file was.
  const CTavrinString& GetFailedPath() const { return failedPath_; }
  const std::string& GetFailure() const { return failure_; }

 private:
  // What every read does after the last line.
  void FinishObjects();
  void ParseObjLines(CTavrinObjLineReader& lines);
  void ReadPosition(std::string_view values);
  void ReadNormal(std::string_view values);
  void ReadTextureCoordinate(std::string_view values);
  void ReadFace(std::string_view corners);
  // Fills `corner` from the numbers of a corner read in `form`; false when it names no position read.
  bool ResolveCorner(const int numbers[3], CornerForm form, Corner& corner) const;
  int ResolveVertex(const Corner& corner);
  // Appends one table position to the three arrays, with its entry of vertexLinks_.
  void AppendVertex(const osg::Vec3f& position, const osg::Vec3f& normal, const osg::Vec2f& coordinate,
                    std::int64_t link);
  ObjectRecord& ObjectFor(bool hasCoordinates);
  void SelectGroup(std::string_view name);
  void ReadMaterialLibraries(std::string_view names);
  // False when `name` names no library that could be read.
  bool ReadMaterialLibrary(std::string_view name);
  void ParseMtlFile(CTavrinTextLineReader& physicalLines);
  // The file `name` beside the OBJ file, else where LocateFile finds it; empty when neither has it.
  CTavrinString FindFile(std::string_view name) const;
  void TriangulatePolygons();
  // Reads the regular file `path` line by line into `parse`; false when it cannot be opened. With
  // files expected, notes a file that is not `expected`, before or after it was read.
  template <class Parse>
  bool ReadFile(const CTavrinString& path, const Platform::FileIdentity& expected, Parse parse);
  void NoteUnexpected(const CTavrinString& path, std::string reason);

  CTavrinDocument* document_;
  CTavrinString folder_;
  // Set for a read from text: the libraries come from here and no file is looked for.
  const CTavrinObjReader::LibraryLookup* libraries_ = nullptr;
  CTavrinVerticiesTable* vertices_ = nullptr;
  CTavrinVerticiesNormalsTable* normals_ = nullptr;
  CTavrinTextureCoordinatesTable* textureCoordinates_ = nullptr;
  // The arrays behind the three document tables, written directly while the file is read.
  osg::ref_ptr<osg::Vec3Array> positionArray_ = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> normalArray_ = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec2Array> coordinateArray_ = new osg::Vec2Array;
  // The "vn" and "vt" values in file order.
  std::vector<osg::Vec3f> fileNormals_;
  std::vector<osg::Vec2f> fileCoordinates_;

  // Per table position: -2 not used by a corner yet, -1 used and not duplicated, else the table
  // position of its next duplicate.
  std::vector<std::int64_t> vertexLinks_;
  // For each run of "v" lines that a face follows: the file number of its last position, and how
  // many duplicates were appended before the run (the distance from file to table numbering).
  std::vector<std::int64_t> blockLastPositions_;
  std::vector<std::int64_t> blockOffsets_;
  std::int64_t duplicateCount_ = 0;
  std::int64_t positionsRead_ = 0;
  bool positionsPending_ = false;

  std::map<std::string, CTavrinMaterial*, std::less<>> materialsByName_;
  std::map<std::string, CTavrinTransformNode*, std::less<>> groupsByName_;
  CTavrinMaterial* currentMaterial_ = nullptr;
  CTavrinTransformNode* currentGroup_ = nullptr;
  // The objects in the order they were made; the map finds one by its key.
  std::vector<ObjectRecord> objects_;
  std::map<std::tuple<CTavrinMaterial*, CTavrinTransformNode*, bool>, std::size_t> objectsByKey_;
  std::size_t lastObject_ = SIZE_MAX;
  std::tuple<CTavrinMaterial*, CTavrinTransformNode*, bool> lastKey_;

  std::vector<Corner> corners_;
  std::vector<int> tablePositions_;

  bool checkFiles_ = false;
  bool libraryRead_ = false;
  Platform::FileIdentity expectedObj_;
  Platform::FileIdentity expectedLibrary_;
  CTavrinString failedPath_;
  std::string failure_;
};

ObjParser::ObjParser(CTavrinDocument* document) : document_(document) {
  vertices_ = CTavrinVerticiesTable::Create(document_);
  vertices_->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(positionArray_.get()));
  normals_ = CTavrinVerticiesNormalsTable::Create(document_);
  normals_->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(normalArray_.get()));
  textureCoordinates_ = CTavrinTextureCoordinatesTable::Create(document_);
  textureCoordinates_->SetBorrowedBackingTable(CTavrinOsgBasicTextureCoordinatesTable::Create(coordinateArray_.get()));
}

void ObjParser::NoteUnexpected(const CTavrinString& path, std::string reason) {
  if (!failure_.empty()) return;
  failedPath_ = path;
  failure_ = std::move(reason);
}

// Why an expected file at `path` could not be opened as a regular file.
std::string WhyNotOpened(const CTavrinString& path) {
  struct stat info {};
  if (::stat(path.ToUtf8().c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return "it is not a regular file, which cannot be read back";
  }
  return "another program removed it after it was written";
}

template <class Parse>
bool ObjParser::ReadFile(const CTavrinString& path, const Platform::FileIdentity& expected, Parse parse) {
  const int fd = Platform::OpenRegularFileForReading(path.ToUtf8());
  if (fd < 0) return false;
  // The descriptor that was checked is the one read: a file put at the path meanwhile is never read.
  __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::in | std::ios::binary);
  if (checkFiles_) {
    const Platform::FileIdentity opened = Platform::IdentityOf(fd);
    if (opened != expected) {
      const bool sameFile = opened.device == expected.device && opened.inode == expected.inode;
      NoteUnexpected(path, sameFile ? "another program wrote to it after it was written"
                                    : "another program replaced it after it was written");
      return true;
    }
  }
  std::istream stream(&file);
  CTavrinTextLineReader physicalLines(stream);
  parse(physicalLines);
  if (checkFiles_ && Platform::IdentityOf(fd) != expected) {
    NoteUnexpected(path, "another program wrote to it while it was read back");
  }
  return true;
}

void ObjParser::ParseObjFile(const CTavrinString& path) {
  folder_ = path.GetDirectory(u'/');
  const bool opened = ReadFile(path, expectedObj_, [this](CTavrinTextLineReader& physicalLines) {
    CTavrinObjLineReader lines(physicalLines);
    ParseObjLines(lines);
  });
  if (checkFiles_ && !opened) NoteUnexpected(path, WhyNotOpened(path));
  if (checkFiles_ && opened && !libraryRead_) {
    CTavrinString library = path;
    library.ReplaceExtension(u"mtl");
    NoteUnexpected(library, WhyNotOpened(library));
  }
  FinishObjects();
}

void ObjParser::ParseObjText(std::string_view text, const CTavrinObjReader::LibraryLookup& libraries) {
  libraries_ = &libraries;
  CTavrinTextLineReader physicalLines(text);
  CTavrinObjLineReader lines(physicalLines);
  ParseObjLines(lines);
  FinishObjects();
}

void ObjParser::FinishObjects() {
  TriangulatePolygons();
  for (ObjectRecord& record : objects_) {
    if (record.hasNormals == 0) record.geometry->SetNormalsTable(nullptr);
  }
}

// The operand of `raw` (a line without blanks at its start) when its keyword, the first
// `keywordSize` characters, is followed by a blank and more than blanks: `raw` after the keyword and
// its blanks. Empty otherwise. The same test as the keyword form's "keyword " prefix, without making
// the keyword form.
std::string_view ValuesAfterKeyword(std::string_view raw, std::size_t keywordSize) {
  if (raw.size() <= keywordSize || !IsBlank(raw[keywordSize])) return {};
  std::size_t start = keywordSize + 1;
  while (start < raw.size() && IsBlank(raw[start])) ++start;
  return raw.substr(start);
}

void ObjParser::ParseObjLines(CTavrinObjLineReader& lines) {
  std::string_view raw;
  std::string collapsed;
  while (lines.ReadRawLine(raw)) {
    if (raw.empty() || raw[0] == '#' || raw[0] == '$') continue;
    // Geometry lines, nearly all of a file, are read from the raw line in one pass: the numbers
    // skip blanks of any run and kind themselves.
    if (raw[0] == 'v') {
      // "v", "vn" or "vt", told apart by the character after the 'v'.
      const char kind = raw.size() > 1 && (raw[1] == 'n' || raw[1] == 't') ? raw[1] : 'v';
      if (const std::string_view values = ValuesAfterKeyword(raw, kind == 'v' ? 1 : 2); !values.empty()) {
        if (kind == 'v') {
          ReadPosition(values);
        } else if (kind == 'n') {
          ReadNormal(values);
        } else {
          ReadTextureCoordinate(values);
        }
        continue;
      }
    } else if (raw[0] == 'f') {
      if (const std::string_view corners = ValuesAfterKeyword(raw, 1); !corners.empty()) {
        ReadFace(corners);
        continue;
      }
    }
    // The other keywords take names, read from the keyword form.
    const std::string_view text = CollapseBlanks(raw, collapsed);
    if (StartsWith(text, "usemtl ")) {
      const auto found = materialsByName_.find(text.substr(7));
      currentMaterial_ = found == materialsByName_.end() ? nullptr : found->second;
    } else if (StartsWith(text, "mtllib ")) {
      ReadMaterialLibraries(OperandAfterKeyword(raw));
    } else if (StartsWith(text, "o ") || StartsWith(text, "g ")) {
      SelectGroup(text.substr(2));
    } else if (text == "o" || text == "g") {
      currentGroup_ = nullptr;
    }
  }
}

void ObjParser::ReadPosition(std::string_view values) {
  // Up to four values are a position with an optional w; more are a position followed by a colour
  // ("v x y z r g b [a]"), whose values are not read but must not be taken for a w.
  float read[5];
  const int scanned = ObjFormat::ScanFloats(values, read, 5);
  const int count = scanned > 4 ? 3 : scanned;
  osg::Vec3f position(0.0f, 0.0f, 0.0f);
  if (count > 0 && std::all_of(read, read + count, [](float value) { return IsFinite(value); })) {
    double x = read[0], y = count > 1 ? read[1] : 0.0, z = count > 2 ? read[2] : 0.0;
    if (count == 4 && read[3] != 0.0f) {
      x /= read[3];
      y /= read[3];
      z /= read[3];
    }
    const osg::Vec3f divided(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    if (IsFinite(divided)) position = divided;
  }
  // Even an unreadable line takes its number, so that later faces still name the right positions.
  AppendVertex(position, kVertexNormal, kVertexCoordinate, -2);
  ++positionsRead_;
  positionsPending_ = true;
}

void ObjParser::AppendVertex(const osg::Vec3f& position, const osg::Vec3f& normal, const osg::Vec2f& coordinate,
                             std::int64_t link) {
  // These arrays grow to millions of entries on a large model: huge pages spare most of their faults.
  Platform::GrowOnHugePages(positionArray_->asVector());
  Platform::GrowOnHugePages(normalArray_->asVector());
  Platform::GrowOnHugePages(coordinateArray_->asVector());
  Platform::GrowOnHugePages(vertexLinks_);
  positionArray_->push_back(position);
  normalArray_->push_back(normal);
  coordinateArray_->push_back(coordinate);
  vertexLinks_.push_back(link);
}

void ObjParser::ReadNormal(std::string_view values) {
  float read[3];
  const int count = ObjFormat::ScanFloats(values, read, 3);
  osg::Vec3f normal(count > 0 ? read[0] : 0.0f, count > 1 ? read[1] : 0.0f, count > 2 ? read[2] : 0.0f);
  Platform::GrowOnHugePages(fileNormals_);
  fileNormals_.push_back(count > 0 && IsFinite(normal) ? normal : kMissingNormal);
}

void ObjParser::ReadTextureCoordinate(std::string_view values) {
  float read[3];
  const int count = ObjFormat::ScanFloats(values, read, 3);
  osg::Vec2f coordinate(count > 0 ? read[0] : 0.0f, count > 1 ? read[1] : 0.0f);
  Platform::GrowOnHugePages(fileCoordinates_);
  fileCoordinates_.push_back(count > 0 && IsFinite(coordinate) ? coordinate : kMissingCoordinate);
}

// The usual corners, "12/12/12", "12//12", "12/12" and "12" with numbers of one to nine digits, which
// the scanf forms read the same way, read from `p` on up to the blank or the `end` that ends the
// corner; `numbers` gets position, texture and normal number in that order. Answers the end of the
// corner, or null for anything else (signs, long numbers, other text), which the general path reads.
const char* ReadPlainCorner(const char* p, const char* end, int numbers[3], CornerForm& form) {
  const auto number = [&p, end](int& value) {
    if constexpr (std::endian::native == std::endian::little) {
      // Where the line holds eight more bytes, a number of fewer than eight digits is read from them
      // at once: the first byte that is no digit ends it, and three multiplications add its digits
      // up (the bytes in front of the digits are leading zeros).
      if (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t nonDigits = ((word & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u) |
                                        (((word & 0x0F0F0F0F0F0F0F0Fu) + 0x0606060606060606u) & 0x1010101010101010u);
        if (nonDigits != 0) {
          const int length = std::countr_zero(nonDigits) / 8;
          if (length == 0) return false;
          std::uint64_t digits = (word & 0x0F0F0F0F0F0F0F0Fu) << (64 - 8 * length);
          digits = digits * 10 + (digits >> 8);  // pairs of digits in every other byte
          digits = (((digits & 0x000000FF000000FFu) * 0x000F424000000064u) +
                    (((digits >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >> 32;
          value = static_cast<int>(digits);
          p += length;
          return true;
        }
      }
    }
    const char* const start = p;
    std::uint32_t read = 0;  // exact up to nine digits, wrapped around beyond (and then refused)
    for (unsigned digit; p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p) {
      read = read * 10 + digit;
    }
    value = static_cast<int>(read);
    return p != start && p - start <= 9;
  };
  const auto ends = [&p, end] { return p == end || IsBlank(*p); };
  if (!number(numbers[0])) return nullptr;
  form = CornerForm::kPosition;
  if (ends()) return p;
  if (*p++ != '/') return nullptr;
  if (p != end && *p == '/') {
    ++p;
    form = CornerForm::kPositionNormal;
    return number(numbers[2]) && ends() ? p : nullptr;
  }
  if (!number(numbers[1])) return nullptr;
  form = CornerForm::kPositionTexture;
  if (ends()) return p;
  if (*p++ != '/') return nullptr;
  form = CornerForm::kAll;
  return number(numbers[2]) && ends() ? p : nullptr;
}

// Any other corner `token` as the scanf forms read it, tried in this order. False when none reads it.
bool ReadGeneralCorner(std::string_view token, int numbers[3], CornerForm& form) {
  if (ObjFormat::ScanIntegers(token, "%d/%d/%d", numbers) == 3) {
    form = CornerForm::kAll;
  } else if (ObjFormat::ScanIntegers(token, "%d//%d", numbers) == 2) {
    numbers[2] = numbers[1];
    form = CornerForm::kPositionNormal;
  } else if (ObjFormat::ScanIntegers(token, "%d/%d", numbers) == 2) {
    form = CornerForm::kPositionTexture;
  } else if (ObjFormat::ScanIntegers(token, "%d", numbers) == 1) {
    form = CornerForm::kPosition;
  } else {
    return false;  // not a corner at all
  }
  return true;
}

bool ObjParser::ResolveCorner(const int numbers[3], CornerForm form, Corner& corner) const {
  corner.hasCoordinate = form == CornerForm::kAll || form == CornerForm::kPositionTexture;
  corner.hasNormal = form == CornerForm::kAll || form == CornerForm::kPositionNormal;
  if (corner.hasCoordinate) {
    corner.coordinate = ResolveObjIndex(numbers[1], static_cast<std::int64_t>(fileCoordinates_.size()));
  }
  if (corner.hasNormal) corner.normal = ResolveObjIndex(numbers[2], static_cast<std::int64_t>(fileNormals_.size()));
  corner.position = ResolveObjIndex(numbers[0], positionsRead_);
  return corner.position >= 0 && corner.position < positionsRead_;
}

int ObjParser::ResolveVertex(const Corner& corner) {
  osg::Vec3f normal = kVertexNormal;
  if (corner.hasNormal) {
    const bool known = corner.normal >= 0 && corner.normal < static_cast<std::int64_t>(fileNormals_.size());
    normal = known ? fileNormals_[static_cast<std::size_t>(corner.normal)] : kMissingNormal;
  }
  osg::Vec2f coordinate = kVertexCoordinate;
  if (corner.hasCoordinate) {
    const bool known = corner.coordinate >= 0 && corner.coordinate < static_cast<std::int64_t>(fileCoordinates_.size());
    coordinate = known ? fileCoordinates_[static_cast<std::size_t>(corner.coordinate)] : kMissingCoordinate;
  }

  // Duplicates appended before the run of "v" lines that holds the position lie between the runs.
  const auto block = std::lower_bound(blockLastPositions_.begin(), blockLastPositions_.end(), corner.position);
  std::int64_t p = corner.position + blockOffsets_[static_cast<std::size_t>(block - blockLastPositions_.begin())];
  for (;;) {
    const auto at = static_cast<std::size_t>(p);
    const std::int64_t link = vertexLinks_[at];
    if (link == -2) {
      vertexLinks_[at] = -1;
      if (corner.hasNormal) (*normalArray_)[at] = normal;
      if (corner.hasCoordinate) (*coordinateArray_)[at] = coordinate;
      return static_cast<int>(p);
    }
    if ((*normalArray_)[at] == normal && (*coordinateArray_)[at] == coordinate) return static_cast<int>(p);
    if (link == -1) {
      const osg::Vec3f position = (*positionArray_)[at];
      const auto q = static_cast<std::int64_t>(positionArray_->size());
      vertexLinks_[at] = q;
      AppendVertex(position, normal, coordinate, -1);
      ++duplicateCount_;
      return static_cast<int>(q);
    }
    p = link;
  }
}

void ObjParser::ReadFace(std::string_view text) {
  if (positionsPending_) {
    blockLastPositions_.push_back(positionsRead_ - 1);
    blockOffsets_.push_back(duplicateCount_);
    positionsPending_ = false;
  }
  // A corner without a usable position is left out; the face keeps the others.
  corners_.clear();
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    int numbers[3];
    CornerForm form;
    const char* cornerEnd = ReadPlainCorner(p, end, numbers, form);
    bool read = cornerEnd != nullptr;
    if (!read) {
      cornerEnd = p;
      while (cornerEnd != end && !IsBlank(*cornerEnd)) ++cornerEnd;
      read = ReadGeneralCorner(std::string_view(p, static_cast<std::size_t>(cornerEnd - p)), numbers, form);
    }
    Corner corner;
    if (read && ResolveCorner(numbers, form, corner)) corners_.push_back(corner);
    p = cornerEnd;
    while (p != end && IsBlank(*p)) ++p;
  }
  if (corners_.size() < 3) return;

  tablePositions_.clear();
  for (const Corner& corner : corners_) tablePositions_.push_back(ResolveVertex(corner));
  const bool hasNormals = corners_.back().hasNormal;
  ObjectRecord& record = ObjectFor(corners_.back().hasCoordinate);
  record.hasNormals = record.hasNormals < 0 ? hasNormals : (record.hasNormals && hasNormals);
  const std::vector<int>& c = tablePositions_;
  if (c.size() <= 4) {
    record.polygons->AddTriangle(c[0], c[1], c[2], false, 0, 0);
    if (c.size() == 4) record.polygons->AddTriangle(c[0], c[2], c[3], false, 0, 0);
  } else {
    record.pendingCorners.insert(record.pendingCorners.end(), c.begin(), c.end());
    record.pendingEnds.push_back(record.pendingCorners.size());
  }
}

ObjectRecord& ObjParser::ObjectFor(bool hasCoordinates) {
  const auto key = std::make_tuple(currentMaterial_, currentGroup_, hasCoordinates);
  if (lastObject_ != SIZE_MAX && key == lastKey_) return objects_[lastObject_];
  auto found = objectsByKey_.find(key);
  if (found == objectsByKey_.end()) {
    CTavrin3DObject* object = CTavrin3DObject::Create(document_);
    if (currentGroup_) object->SetParent(currentGroup_);
    object->SetMaterial(currentMaterial_);
    ObjectRecord record;
    record.geometry = CTavrinGeometry::Create(document_);
    record.polygons = CTavrinPolygonsTable::Create(document_);
    record.geometry->SetPolygonsTable(record.polygons);
    record.geometry->SetVerticesTable(vertices_);
    record.geometry->SetNormalsTable(normals_);
    if (hasCoordinates) object->SetTextureCoordinatesTable(textureCoordinates_);
    object->SetGeometry(record.geometry);
    objects_.push_back(std::move(record));
    found = objectsByKey_.emplace(key, objects_.size() - 1).first;
  }
  lastKey_ = key;
  lastObject_ = found->second;
  return objects_[lastObject_];
}

void ObjParser::SelectGroup(std::string_view name) {
  auto found = groupsByName_.find(name);
  if (found == groupsByName_.end()) {
    CTavrinTransformNode* group = CTavrinTransformNode::Create(document_);
    group->SetName(CTavrinString(std::string(name).c_str()));
    found = groupsByName_.emplace(std::string(name), group).first;
  }
  currentGroup_ = found->second;
}

CTavrinString ObjParser::FindFile(std::string_view name) const {
  if (name.empty() || libraries_) return CTavrinString();
  const CTavrinString wanted(std::string(name).c_str());
  // Beside the OBJ file first: a file of the same name in the working folder must not win over it.
  if (name.front() != '/' && name.front() != '\\') {
    CTavrinString beside = folder_ + wanted;
    for (char16_t& c : beside.Wide()) {
      if (c == u'\\') c = u'/';
    }
    if (Platform::CanOpenRegularFileForReading(beside.ToUtf8())) return beside;
  }
  CTavrinString base = folder_;
  return CTavrinString::LocateFile(base, wanted);
}

void ObjParser::ReadMaterialLibraries(std::string_view names) {
  // The whole rest of the line names one library when that file exists (names may hold blanks);
  // otherwise every blank-separated word that names a file is read, in line order.
  if (ReadMaterialLibrary(names) || names.find_first_of(" \t") == std::string_view::npos) return;
  while (!names.empty()) {
    const std::string_view name = TakeWord(names);
    ReadMaterialLibrary(name);
  }
}

bool ObjParser::ReadMaterialLibrary(std::string_view name) {
  if (libraries_) {
    std::string_view text;
    if (!*libraries_ || !(*libraries_)(name, text)) return false;
    CTavrinTextLineReader physicalLines(text);
    ParseMtlFile(physicalLines);
    return true;
  }
  const CTavrinString path = FindFile(name);
  if (path.IsEmpty()) return false;
  if (!ReadFile(path, expectedLibrary_, [this](CTavrinTextLineReader& physicalLines) { ParseMtlFile(physicalLines); })) {
    return false;
  }
  libraryRead_ = true;
  return true;
}

void SetColor(CTavrinBasicGeneralMaterial& material, char which, std::string_view values) {
  float read[4];
  const int count = ObjFormat::ScanFloats(values, read, 4);
  if (count == 0) return;
  const double r = read[0], g = count > 1 ? read[1] : 0.0, b = count > 2 ? read[2] : 0.0, a = count > 3 ? read[3] : 1.0;
  switch (which) {
    case 'a': material.SetAmbientColor(r, g, b, a); break;
    case 'd': material.SetDiffuseColor(r, g, b, a); break;
    case 's': material.SetSpecularColor(r, g, b, a); break;
    case 'e': material.SetEmissionColor(r, g, b, a); break;
    default: break;
  }
}

void ObjParser::ParseMtlFile(CTavrinTextLineReader& physicalLines) {
  CTavrinObjLineReader lines(physicalLines);
  CTavrinMaterial* current = nullptr;
  bool opacitySet = false;  // a "d" line was seen: "tr" lines no longer count
  std::string lower;
  CTavrinObjLine line;
  while (lines.ReadLine(line)) {
    const std::string_view text = line.text;
    if (text.empty() || text[0] == '#' || text[0] == '$') continue;
    lower.assign(text);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (StartsWith(lower, "newmtl ")) {
      const std::string_view name = text.substr(7);
      auto found = materialsByName_.find(name);
      if (found == materialsByName_.end()) {
        found = materialsByName_.emplace(std::string(name), CTavrinMaterial::Create(document_)).first;
        opacitySet = false;
      }
      current = found->second;
      current->SetName(CTavrinString(found->first.c_str()));
      continue;
    }
    auto* material = current ? dynamic_cast<CTavrinBasicGeneralMaterial*>(current->GetBasicMaterial()) : nullptr;
    if (!material) continue;
    if (lower.size() > 3 && lower[0] == 'k' && lower[2] == ' ') {
      SetColor(*material, lower[1], text.substr(3));
    } else if (StartsWith(lower, "tr ")) {
      float value = 0.0f;
      if (!opacitySet && ObjFormat::ScanFloats(text.substr(3), &value, 1) == 1) material->SetAlpha(1.0 - value);
    } else if (StartsWith(lower, "d ")) {
      opacitySet = true;
      float value = 0.0f;
      if (ObjFormat::ScanFloats(text.substr(2), &value, 1) == 1) material->SetAlpha(value);
    } else if (StartsWith(lower, "map_kd ")) {
      const std::string_view name = TextureFileAfterOptions(OperandAfterKeyword(line.raw));
      CTavrinString path = FindFile(name);
      if (path.IsEmpty()) path = CTavrinString(std::string(name).c_str());
      material->SetTextureFileName(0, path);
    }
  }
}

void ObjParser::TriangulatePolygons() {
  // Object by object in the order they were made, each object's faces in reading order, so that the
  // vertices the faces append come in the same order in every run.
  for (ObjectRecord& record : objects_) {
    std::size_t begin = 0;
    for (std::size_t end : record.pendingEnds) {
      const std::span<const int> corners(record.pendingCorners.data() + begin, end - begin);
      TriangulateFace(corners, *record.geometry, *vertices_, normals_, textureCoordinates_);
      begin = end;
    }
    record.pendingCorners = {};
    record.pendingEnds = {};
  }
}

}  // namespace

CTavrinDocument* CTavrinObjReader::Read(CTavrinString path) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  ObjParser parser(document);
  parser.ParseObjFile(path);
  return document;
}

CTavrinDocument* CTavrinObjReader::ReadWrittenFiles(CTavrinString path, const Platform::FileIdentity& objFile,
                                                    const Platform::FileIdentity& libraryFile) {
  failedPath_ = CTavrinString();
  lastError_.clear();
  CTavrinDocument* document = nullptr;
  try {
    document = CTavrinDocument::CreateDocument(true);
    ObjParser parser(document);
    parser.ExpectFiles(objFile, libraryFile);
    parser.ParseObjFile(path);
    if (parser.GetFailure().empty()) return document;
    failedPath_ = parser.GetFailedPath();
    lastError_ = parser.GetFailure();
  } catch (const std::bad_alloc&) {
    // The parser's state is gone; what was read goes too, which leaves room for the report.
    if (document != nullptr) document->ClearDocument();
    failedPath_ = path;
    lastError_ = "out of memory";
    return nullptr;
  }
  // What was read of another file goes; the empty document stays registered, as every document does.
  document->ClearDocument();
  return nullptr;
}

void CTavrinObjReader::ReadText(std::string_view objText, const LibraryLookup& libraries, CTavrinDocument* document) {
  ObjParser parser(document);
  parser.ParseObjText(objText, libraries);
}

}  // namespace Tavrin
