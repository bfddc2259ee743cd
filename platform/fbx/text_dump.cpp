/*
 * DumpText calls AppendRecord for each top-level record, which writes the tab indent, the name and
 * each property, then recurses into the children one tab deeper and closes them with a brace at
 * its own depth. AppendProperty chooses the form by the property's type code: scalar codes become
 * numbers, T/F, quoted strings or a raw byte count. Every other code is written as an array count
 * followed by its elements. Strings pass through AppendString, which puts the class part of a
 * "Name\0\1Class" object name first and escapes both parts.
 */
#include "platform/fbx/text_dump.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Tavrin::Platform::Fbx {
namespace {

void AppendNumber(std::string& out, double value) {
  char buffer[32];
  // Without a format argument, to_chars writes the shortest digits that read back to the same
  // double. A double never needs more than 24 characters, so 32 always fits.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendNumber(std::string& out, std::int64_t value) {
  // The longest int64, INT64_MIN, takes 20 characters.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable. A quote (0x22), for
    // example, becomes \x22.
    if (byte < 0x20 || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
}

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  // The needle is built with an explicit length of 2 because the literal begins with a NUL. For
  // "Cube\0\1Model" the output is "Model::Cube".
  const std::size_t separator = text.find(std::string_view("\0\1", 2));
  if (separator != std::string_view::npos) {
    AppendEscaped(out, text.substr(separator + 2));
    out += "::";
    AppendEscaped(out, text.substr(0, separator));
  } else {
    AppendEscaped(out, text);
  }
  out += '"';
}

template <typename T>
void AppendElements(std::string& out, const void* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    T value;
    // Array data need not be aligned for T, so each element is copied out byte-wise rather than
    // read through a T pointer.
    std::memcpy(&value, static_cast<const char*>(data) + i * sizeof(T), sizeof(T));
    if (i > 0) out += ',';
    if constexpr (std::is_floating_point_v<T>) {
      AppendNumber(out, static_cast<double>(value));
    } else {
      // Every integer type widens to int64, so a uint8 element prints as a number and not as a
      // character.
      AppendNumber(out, static_cast<std::int64_t>(value));
    }
  }
}

void AppendProperty(std::string& out, const Property& p) {
  switch (p.Code()) {
    case 'Y': case 'I': case 'L': AppendNumber(out, p.AsInteger()); return;
    case 'C': out += p.AsInteger() != 0 ? 'T' : 'F'; return;
    case 'F': case 'D': AppendNumber(out, p.AsDouble()); return;
    case 'S': AppendString(out, p.AsText()); return;
    case 'R':
      // Only the byte count of raw data is shown, e.g. "raw:16".
      out += "raw:";
      AppendNumber(out, static_cast<std::int64_t>(p.AsText().size()));
      return;
    default: break;
  }
  // Codes not matched above are treated as arrays. A code that is not one of the five array codes
  // prints its count with empty braces.
  out += '*';
  AppendNumber(out, static_cast<std::int64_t>(p.ArrayCount()));
  out += " {";
  switch (p.Code()) {
    case 'd': AppendElements<double>(out, p.ArrayData(), p.ArrayCount()); break;
    case 'f': AppendElements<float>(out, p.ArrayData(), p.ArrayCount()); break;
    case 'i': AppendElements<std::int32_t>(out, p.ArrayData(), p.ArrayCount()); break;
    case 'l': AppendElements<std::int64_t>(out, p.ArrayData(), p.ArrayCount()); break;
    case 'b': AppendElements<std::uint8_t>(out, p.ArrayData(), p.ArrayCount()); break;
    default: break;
  }
  out += '}';
}

void AppendRecord(std::string& out, const Record& r, int depth) {
  out.append(depth, '\t');
  out += r.name;
  out += ':';
  for (std::size_t i = 0; i < r.properties.size(); ++i) {
    out += i == 0 ? " " : ", ";
    AppendProperty(out, r.properties[i]);
  }
  // A record without children stays on one line. Otherwise " {" opens a block, and its closing
  // brace is indented like the record itself.
  if (r.children.empty()) {
    out += '\n';
    return;
  }
  out += " {\n";
  for (const Record& child : r.children) AppendRecord(out, child, depth + 1);
  out.append(depth, '\t');
  out += "}\n";
}

}  // namespace

std::string DumpText(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) AppendRecord(out, r, 0);
  return out;
}

}  // namespace Tavrin::Platform::Fbx
