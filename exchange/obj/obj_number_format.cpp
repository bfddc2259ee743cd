#include "exchange/obj/obj_number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Tavrin::ObjFormat {

namespace {

// Every power of ten up to 1e22 is exact in a double, so one product or quotient with one of them
// is rounded only once.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354"
    "555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

char* FormatWithStandardLibrary(char* out, double value) {
  return std::to_chars(out, out + kMaxNumberLength, value, std::chars_format::general, 6).ptr;
}

// |value| scaled so that its six significant digits stand before the point: |value| * 10^(5 - exponent).
double ScaleToSixDigits(double magnitude, int exponent) {
  const int shift = 5 - exponent;
  return shift >= 0 ? magnitude * kPowersOfTen[shift] : magnitude / kPowersOfTen[-shift];
}

}  // namespace

char* FormatNumber(char* out, double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biasedExponent = static_cast<int>((bits >> 52) & 0x7ff);
  if ((bits << 1) == 0) {  // +0 and -0
    if (negative) *out++ = '-';
    *out++ = '0';
    return out;
  }
  // Infinities, NaNs and subnormals take the standard library's path.
  if (biasedExponent == 0x7ff || biasedExponent == 0) return FormatWithStandardLibrary(out, value);

  // The decimal exponent, floor(log10(|value|)), estimated from the binary one (1233 / 4096 is
  // log10(2) to five digits) and corrected by the scaled value below.
  const double magnitude = std::fabs(value);
  int exponent = ((biasedExponent - 1023) * 1233) >> 12;
  if (exponent < -kLargestExactPower + 5 || exponent + 1 > kLargestExactPower + 5) {
    return FormatWithStandardLibrary(out, value);
  }
  double scaled = ScaleToSixDigits(magnitude, exponent);
  if (scaled >= 1e6) scaled = ScaleToSixDigits(magnitude, ++exponent);
  if (!(scaled >= 1e5 && scaled < 1e6)) return FormatWithStandardLibrary(out, value);

  // `scaled` is within half an ulp (below 1e-10) of the exact product. Unless its fraction lies
  // near one half, rounding it gives the digits printf finds from the exact binary value; near one
  // half (a tie or close to one) the standard library decides.
  std::uint32_t digits = static_cast<std::uint32_t>(scaled);  // truncation is floor here
  const double fraction = scaled - digits;
  if (std::fabs(fraction - 0.5) < 1e-6) return FormatWithStandardLibrary(out, value);
  digits += fraction > 0.5 ? 1 : 0;
  if (digits == 1000000) {
    digits = 100000;
    ++exponent;
  }

  // Two digits at a time: `digits` has exactly six.
  char text[6];
  std::memcpy(text, kDigitPairs + 2 * (digits / 10000), 2);
  std::memcpy(text + 2, kDigitPairs + 2 * (digits / 100 % 100), 2);
  std::memcpy(text + 4, kDigitPairs + 2 * (digits % 100), 2);
  int significant = 6;  // printf's %g drops trailing zeros
  while (significant > 1 && text[significant - 1] == '0') --significant;

  if (negative) *out++ = '-';
  if (exponent < -4 || exponent >= 6) {
    *out++ = text[0];
    if (significant > 1) {
      *out++ = '.';
      for (int i = 1; i < significant; ++i) *out++ = text[i];
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int absolute = exponent < 0 ? -exponent : exponent;  // below 100 on this path
    *out++ = static_cast<char>('0' + absolute / 10);
    *out++ = static_cast<char>('0' + absolute % 10);
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) *out++ = text[i];
    if (significant > exponent + 1) {
      *out++ = '.';
      for (int i = exponent + 1; i < significant; ++i) *out++ = text[i];
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i) *out++ = '0';
    for (int i = 0; i < significant; ++i) *out++ = text[i];
  }
  return out;
}

void AppendNumber(std::string& out, double value) {
  char text[kMaxNumberLength];
  out.append(text, FormatNumber(text, value));
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
  char text[20];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace Tavrin::ObjFormat
