#pragma once
// UUIDs: creation (random, version 4), the 36-character text form, parsing and ordering.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tavrin::Platform {

// 16 bytes in the Windows GUID layout. All zero is the nil UUID, which stands for "not set".
struct Uuid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};

  friend bool operator==(const Uuid&, const Uuid&) = default;
};

// A random version-4 UUID from the operating system's random source; never nil.
Uuid CreateUuid();

bool IsNil(const Uuid& uuid);

// Lower-case hexadecimal, grouped 8-4-4-4-12: data1, data2, data3, data4[0..1], data4[2..7].
std::string UuidToString(const Uuid& uuid);

// Skips leading blanks and one '{', then takes 32 hexadecimal digits of either case, ignoring every
// '-'; what follows the 32nd digit is not looked at. Any other text gives the nil UUID.
Uuid UuidFromString(std::u16string_view text);

// Negative, zero or positive as a orders before, like or after b: data1, data2, data3 unsigned,
// then the bytes of data4, which is the order of the text form.
int CompareUuids(const Uuid& a, const Uuid& b);

}  // namespace Tavrin::Platform
