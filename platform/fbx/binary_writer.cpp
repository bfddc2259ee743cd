/*
 * Serialises a record tree as FBX 7.4 binary. Each record's size is computed ahead (RecordSize,
 * BinarySize) so that its absolute end offset can be written before its contents; Output then
 * streams the bytes, counting the offset and keeping the first write error. WriteBinary checks
 * every limit of the format first, then writes the header, the records, the closing null record
 * and the footer.
 */
#include "platform/fbx/binary_writer.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/errno_text.h"

namespace Tavrin::Platform::Fbx {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the serialiser writes numbers and arrays in memory order");

constexpr char kHeaderMagic[] = "Kaydara FBX Binary  ";  // 20 characters, then 0x00 0x1A 0x00
// The 20 header characters, 3 more bytes and the 4-byte version: 20 + 3 + 4 = 27.
constexpr std::uint64_t kHeaderSize = 27;
// An all-zero record header: end offset, property count and list length (3 × 4) plus a name length
// byte.
constexpr std::uint64_t kNullRecordSize = 13;
constexpr unsigned char kFooterId[16] = {0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                         0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
constexpr unsigned char kFooterMagic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                            0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};

// The property's on-disk size: its type code byte plus the payload. The default branch covers
// arrays, whose count, encoding and byte length take 12 bytes; 10 doubles give 1 + 12 + 80 = 93.
std::uint64_t PropertySize(const Property& p) {
  switch (p.Code()) {
    case 'Y': return 1 + 2;
    case 'C': return 1 + 1;
    case 'I': case 'F': return 1 + 4;
    case 'D': case 'L': return 1 + 8;
    case 'S': case 'R': return 1 + 4 + p.AsText().size();
    default: return 1 + 12 + std::uint64_t(p.ArrayCount()) * p.ElementSize();
  }
}

std::uint64_t PropertyListSize(const Record& r) {
  std::uint64_t size = 0;
  for (const Property& p : r.properties) size += PropertySize(p);
  return size;
}

// A record that has properties and no children ends right after its last property; every other
// record ends with a null record.
bool NeedsNullRecord(const Record& r) { return !r.children.empty() || r.properties.empty(); }

std::uint64_t RecordSize(const Record& r) {
  // 13 is the record header: end offset, property count, property list length (3 × 4) and the name
  // length byte.
  std::uint64_t size = 13 + r.name.size() + PropertyListSize(r);
  for (const Record& child : r.children) size += RecordSize(child);
  if (NeedsNullRecord(r)) size += kNullRecordSize;
  return size;
}

// Pads to the next multiple of 16, and pads a full 16 when the offset is already aligned: offset
// 100 gives 12, offset 112 gives 16.
std::uint64_t FooterPadding(std::uint64_t offsetAfterFooterId) {
  const std::uint64_t pad = (16 - offsetAfterFooterId % 16) % 16;
  return pad == 0 ? 16 : pad;
}

// Counts the bytes it is asked to write and sticks at the first failure: after that, writes are
// skipped and `error_` keeps the first errno text.
class Output {
 public:
  Output(std::FILE* file, std::string& error) : file_(file), error_(error) {}

  bool Bytes(const void* data, std::size_t size) {
    // An empty write returns the current status without calling fwrite.
    if (failed_ || size == 0) return !failed_;
    if (std::fwrite(data, 1, size, file_) != size) {
      failed_ = true;
      error_ = ErrnoText(errno);
    }
    // The offset grows even on a failed write; once failed, later calls write nothing anyway.
    offset_ += size;
    return !failed_;
  }
  template <typename T>
  bool Value(T value) { return Bytes(&value, sizeof value); }
  // Writes zeros in chunks of at most 128 bytes from a static buffer, so a large count needs no
  // allocation.
  bool Zeros(std::size_t count) {
    static constexpr char kZeros[128] = {};
    while (count > 0 && !failed_) {
      const std::size_t n = count < sizeof kZeros ? count : sizeof kZeros;
      Bytes(kZeros, n);
      count -= n;
    }
    return !failed_;
  }
  std::uint64_t Offset() const { return offset_; }
  bool Failed() const { return failed_; }

 private:
  std::FILE* file_;
  std::string& error_;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
};

void WriteProperty(Output& out, const Property& p) {
  out.Value(p.Code());
  switch (p.Code()) {
    // Each scalar is narrowed to its field width: 'Y' to 16 bits, 'C' to a 0 or 1 byte, 'I' to 32
    // bits, 'F' to float.
    case 'Y': out.Value(static_cast<std::int16_t>(p.AsInteger())); return;
    case 'C': out.Value(static_cast<std::uint8_t>(p.AsInteger() != 0)); return;
    case 'I': out.Value(static_cast<std::int32_t>(p.AsInteger())); return;
    case 'F': out.Value(static_cast<float>(p.AsDouble())); return;
    case 'D': out.Value(p.AsDouble()); return;
    case 'L': out.Value(static_cast<std::int64_t>(p.AsInteger())); return;
    case 'S': case 'R':
      out.Value(static_cast<std::uint32_t>(p.AsText().size()));
      out.Bytes(p.AsText().data(), p.AsText().size());
      return;
    // The three 32-bit fields here are the 12 bytes that PropertySize counts for an array.
    default: {
      const std::size_t bytes = p.ArrayCount() * p.ElementSize();
      out.Value(static_cast<std::uint32_t>(p.ArrayCount()));
      out.Value(std::uint32_t{0});  // not compressed
      out.Value(static_cast<std::uint32_t>(bytes));
      out.Bytes(p.ArrayData(), bytes);
      return;
    }
  }
}

void WriteRecord(Output& out, const Record& r) {
  // The end offset is absolute, counted from Output's offset 0, which is why the stream must start
  // at the file's start.
  const std::uint64_t end = out.Offset() + RecordSize(r);
  // The 32-bit cast cannot overflow: WriteBinary rejected any file whose total size passes the
  // 32-bit maximum.
  out.Value(static_cast<std::uint32_t>(end));
  out.Value(static_cast<std::uint32_t>(r.properties.size()));
  out.Value(static_cast<std::uint32_t>(PropertyListSize(r)));
  out.Value(static_cast<std::uint8_t>(r.name.size()));
  out.Bytes(r.name.data(), r.name.size());
  for (const Property& p : r.properties) WriteProperty(out, p);
  for (const Record& child : r.children) WriteRecord(out, child);
  if (NeedsNullRecord(r)) out.Zeros(kNullRecordSize);
}

// Checks the limits of the format before anything is written.
bool CheckRecord(const Record& r, std::string& error) {
  // The name length is written as a single byte.
  if (r.name.size() > 255) {
    error = "record name longer than 255 bytes: " + r.name.substr(0, 32) + "...";
    return false;
  }
  for (const Property& p : r.properties) {
    // The array count and the text length are both stored in 32-bit fields.
    if ((p.IsArray() && p.ArrayCount() > std::numeric_limits<std::uint32_t>::max()) ||
        ((p.Code() == 'S' || p.Code() == 'R') &&
         p.AsText().size() > std::numeric_limits<std::uint32_t>::max())) {
      error = "a property of record " + r.name + " is too large for the file format";
      return false;
    }
  }
  for (const Record& child : r.children) {
    if (!CheckRecord(child, error)) return false;
  }
  return true;
}

}  // namespace

// Follows the exact sequence WriteBinary writes. The padding is computed from the running size,
// which equals Output's offset at the same point because both start at the header.
std::uint64_t BinarySize(const std::vector<Record>& records) {
  std::uint64_t size = kHeaderSize;
  for (const Record& r : records) size += RecordSize(r);
  size += kNullRecordSize + sizeof kFooterId;
  size += FooterPadding(size) + 4 + 4 + 120 + sizeof kFooterMagic;
  return size;
}

bool WriteBinary(std::FILE* file, const std::vector<Record>& records, std::string& error) {
  for (const Record& r : records) {
    if (!CheckRecord(r, error)) return false;
  }
  // Both checks run before any byte is written, so a rejected tree leaves the stream untouched.
  if (BinarySize(records) > std::numeric_limits<std::uint32_t>::max()) {
    error = "the file would be larger than the 4 GiB that FBX 7.4 record offsets can address";
    return false;
  }
  Output out(file, error);
  // The 20 characters only, without the literal's terminating zero.
  out.Bytes(kHeaderMagic, 20);
  const unsigned char afterMagic[3] = {0x00, 0x1A, 0x00};
  out.Bytes(afterMagic, sizeof afterMagic);
  out.Value(kFileVersion);
  for (const Record& r : records) WriteRecord(out, r);
  out.Zeros(kNullRecordSize);
  out.Bytes(kFooterId, sizeof kFooterId);
  // Aligns what follows the footer id, as BinarySize assumes.
  out.Zeros(FooterPadding(out.Offset()));
  out.Zeros(4);
  out.Value(kFileVersion);
  out.Zeros(120);
  out.Bytes(kFooterMagic, sizeof kFooterMagic);
  return !out.Failed();
}

}  // namespace Tavrin::Platform::Fbx
