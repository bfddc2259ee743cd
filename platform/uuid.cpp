/*
 * Makes random UUIDs, tests for nil, converts to and from 8-4-4-4-12 hexadecimal text, and orders
 * UUIDs field by field. CreateUuid draws 16 bytes through FillRandom, and UuidFromString reads 32
 * hex digits through HexValue. UuidToString writes data4's first two bytes before the last dash.
 */
#include "platform/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace Tavrin::Platform {

namespace {

// Retries on EINTR and on short reads until every byte is filled; any other error switches to the
// random device for the remaining bytes.
void FillRandom(unsigned char* bytes, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // Without getrandom (very old kernels), fall back on the library's random device.
      std::random_device device;
      for (; filled < size; ++filled) bytes[filled] = static_cast<unsigned char>(device());
    }
  }
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

Uuid CreateUuid() {
  unsigned char bytes[16];
  FillRandom(bytes, sizeof bytes);
  Uuid uuid;
  // Raw bytes are copied straight into the fields, so host byte order does not matter for random
  // content.
  std::memcpy(&uuid.data1, bytes, 4);
  std::memcpy(&uuid.data2, bytes + 4, 2);
  std::memcpy(&uuid.data3, bytes + 6, 2);
  std::memcpy(uuid.data4, bytes + 8, 8);
  // Only these bits are fixed: the top nibble of data3 becomes 4 and the top two bits of data4[0]
  // become 10.
  uuid.data3 = static_cast<std::uint16_t>((uuid.data3 & 0x0FFF) | 0x4000);  // version 4
  uuid.data4[0] = static_cast<std::uint8_t>((uuid.data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

bool IsNil(const Uuid& uuid) { return uuid == Uuid(); }

std::string UuidToString(const Uuid& uuid) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  auto put = [&](std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text.push_back(kDigits[(value >> shift) & 0xF]);
  };
  put(uuid.data1, 8);
  text.push_back('-');
  put(uuid.data2, 4);
  text.push_back('-');
  put(uuid.data3, 4);
  text.push_back('-');
  put(uuid.data4[0], 2);
  put(uuid.data4[1], 2);
  text.push_back('-');
  for (int i = 2; i < 8; ++i) put(uuid.data4[i], 2);
  return text;
}

Uuid UuidFromString(std::u16string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  if (pos < text.size() && text[pos] == u'{') ++pos;

  unsigned char nibbles[32];
  int count = 0;
  // Dashes are skipped anywhere and reading stops at 32 digits, so a closing brace or other
  // trailing text is never looked at. A non-hex character met earlier answers the nil UUID.
  for (; pos < text.size() && count < 32; ++pos) {
    if (text[pos] == u'-') continue;
    const int value = HexValue(text[pos]);
    if (value < 0) return Uuid();
    nibbles[count++] = static_cast<unsigned char>(value);
  }
  if (count < 32) return Uuid();

  // Packs digits most significant first: take(8, 4) on the digits 1, a, 2, b answers 0x1A2B.
  auto take = [&](int first, int digits) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) value = (value << 4) | nibbles[first + i];
    return value;
  };
  Uuid uuid;
  uuid.data1 = take(0, 8);
  uuid.data2 = static_cast<std::uint16_t>(take(8, 4));
  uuid.data3 = static_cast<std::uint16_t>(take(12, 4));
  for (int i = 0; i < 8; ++i) uuid.data4[i] = static_cast<std::uint8_t>(take(16 + 2 * i, 2));
  return uuid;
}

int CompareUuids(const Uuid& a, const Uuid& b) {
  if (a.data1 != b.data1) return a.data1 < b.data1 ? -1 : 1;
  if (a.data2 != b.data2) return a.data2 < b.data2 ? -1 : 1;
  if (a.data3 != b.data3) return a.data3 < b.data3 ? -1 : 1;
  // Here the sign of memcmp decides, so the result may be any negative or positive value, not only
  // -1 or 1.
  return std::memcmp(a.data4, b.data4, sizeof a.data4);
}

}  // namespace Tavrin::Platform
