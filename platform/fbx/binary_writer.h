#pragma once
// The FBX 7.4 binary serialiser of a record tree.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fbx/record.h"

namespace Tavrin::Platform::Fbx {

inline constexpr std::uint32_t kFileVersion = 7400;

// Writes the header, the records (32-bit end offsets, a 13-byte null record closing every record
// with nested records or without properties, one closing the top level) and the footer to `file`
// from its current position, which must be the file's start. Arrays are written uncompressed.
// Answers false with a message in `error` when a write fails, a record name is longer than 255
// bytes, or the file would pass the 4 GiB that 32-bit offsets reach. Does not flush or close.
bool WriteBinary(std::FILE* file, const std::vector<Record>& records, std::string& error);

// The number of bytes WriteBinary writes for `records`.
std::uint64_t BinarySize(const std::vector<Record>& records);

}  // namespace Tavrin::Platform::Fbx
