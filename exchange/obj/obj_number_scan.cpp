#include "exchange/obj/obj_number_scan.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

#include <fast_float/fast_float.h>

namespace Tavrin::ObjFormat {

namespace {

// White space as scanf's directives and conversions skip it in the "C" locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// True when the lower-case `word` stands at `pos`, letters in either case.
bool MatchesWord(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (ToLowerAscii(text[pos + i]) != word[i]) return false;
  }
  return true;
}

// The characters scanf's "%f" takes for a number without its sign, starting at `pos`: digits (hex
// digits after "0x") with at most one point, then, once a digit was seen, the exponent letter, a
// sign right after it and decimal digits. Answers the end of the run.
std::size_t CollectNumberCharacters(std::string_view text, std::size_t pos, bool& hexadecimal) {
  hexadecimal = false;
  bool gotDigit = false, gotDot = false, gotExponent = false;
  char exponentLetter = 'e';
  if (pos < text.size() && text[pos] == '0') {
    ++pos;
    if (pos < text.size() && ToLowerAscii(text[pos]) == 'x') {
      ++pos;
      hexadecimal = true;
      exponentLetter = 'p';
    } else {
      gotDigit = true;
    }
  }
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (IsDigit(c) || (hexadecimal && !gotExponent && IsHexDigit(c))) {
      gotDigit = true;
    } else if (gotExponent && ToLowerAscii(text[pos - 1]) == exponentLetter && (c == '+' || c == '-')) {
      // the exponent's sign
    } else if (gotDigit && !gotExponent && ToLowerAscii(c) == exponentLetter) {
      gotExponent = gotDot = true;
    } else if (!gotDot && c == '.') {
      gotDot = true;
    } else {
      break;
    }
  }
  return pos;
}

// The longest start of `run` (a run from CollectNumberCharacters, without "0x") that strtod would
// convert: the mantissa, and the exponent only when it has digits. Empty when the mantissa has no
// digit. `magnitude` receives the rough order of the value in exponent units (a digit weighs
// `digitWeight` of them: 1 for decimal, 4 bits for hexadecimal), positive for values beyond 1:
// enough to tell an overflow from an underflow.
std::string_view ConvertiblePart(std::string_view run, char exponentLetter, long& magnitude, int digitWeight) {
  std::size_t pos = 0;
  bool anyDigit = false, seenNonZero = false, afterDot = false;
  magnitude = 0;
  for (; pos < run.size() && ToLowerAscii(run[pos]) != exponentLetter; ++pos) {
    if (run[pos] == '.') {
      afterDot = true;
      continue;
    }
    anyDigit = true;
    if (run[pos] != '0') seenNonZero = true;
    if (!afterDot && seenNonZero) magnitude += digitWeight;
    if (afterDot && !seenNonZero) magnitude -= digitWeight;
  }
  if (!anyDigit) return {};
  const std::size_t mantissaEnd = pos;
  if (pos == run.size()) return run;
  ++pos;  // the exponent letter
  bool negativeExponent = false;
  if (pos < run.size() && (run[pos] == '+' || run[pos] == '-')) negativeExponent = run[pos++] == '-';
  if (pos == run.size()) return run.substr(0, mantissaEnd);
  long exponent = 0;
  for (; pos < run.size(); ++pos) exponent = std::min(exponent * 10 + (run[pos] - '0'), 1L << 40);
  magnitude += negativeExponent ? -exponent : exponent;
  return run;
}

// A character after a number that scanf might still take as part of it.
bool MayContinueNumber(char c) {
  return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || c == 'x' || c == 'X';
}

// Decimals whose digits, leading zeros aside, make an integer up to 2^24, with an exponent of at most
// three digits or none, as the OBJ writer prints them: that integer and a power of ten up to 10^10
// are both exact floats, so that one multiplication or division rounds the value correctly. Answers
// the end of the number, or null when it is not of this kind or a character follows that the
// general path must look at.
const char* ScanShortDecimal(const char* p, const char* end, float& value) {
  static constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr int kLargestPower = static_cast<int>(std::size(kPowersOfTen)) - 1;
  constexpr std::uint64_t kLargestExactDigits = std::uint64_t{1} << 24;
  // The digits before and after the point; wrapped around when there are more than 19, which the
  // count then refuses.
  std::uint64_t digits = 0;
  const auto readDigits = [&p, end, &digits] {
    const char* const start = p;
    for (unsigned digit; p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p) {
      digits = digits * 10 + digit;
    }
    return p - start;
  };
  std::ptrdiff_t count = readDigits(), decimals = 0;
  if (p != end && *p == '.') {
    ++p;
    decimals = readDigits();
    count += decimals;
  }
  if (count == 0 || count > 19 || digits > kLargestExactDigits) return nullptr;
  std::ptrdiff_t exponent = -decimals;
  if (p != end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negative = false;
    if (q != end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    const char* const exponentStart = q;
    std::ptrdiff_t written = 0;
    for (; q != end && q - exponentStart < 3 && IsDigit(*q); ++q) written = written * 10 + (*q - '0');
    if (q == exponentStart) return nullptr;  // "1e", "1e+": how much scanf takes is for the general path
    exponent += negative ? -written : written;
    p = q;
  }
  if ((p != end && MayContinueNumber(*p)) || exponent < -kLargestPower || exponent > kLargestPower) return nullptr;
  const float whole = static_cast<float>(digits);
  value = exponent < 0 ? whole / kPowersOfTen[-exponent] : whole * kPowersOfTen[exponent];
  return p;
}

// Any other plain decimal (digits with an optional point and exponent; ScanFloat has read the short
// ones already), converted in one pass. Answers false, with nothing moved, whenever the general path
// below must decide: the text does not start with a digit or a point, a character follows that scanf
// might still take ('.', an exponent letter or sign, the 'x' of "0x"), or the value is one that
// strtod reports as out of range (an infinity, a subnormal, the smallest normal, a zero from digits
// that are not all zero).
bool ScanPlainDecimal(std::string_view text, std::size_t& pos, float& magnitude) {
  const char* const begin = text.data() + pos;
  const char* const end = text.data() + text.size();
  if (!IsDigit(*begin) && *begin != '.') return false;
  float value = 0.0f;
  const auto result = fast_float::from_chars(begin, end, value, fast_float::chars_format::general);
  if (result.ec != std::errc()) return false;
  if (result.ptr != end && MayContinueNumber(*result.ptr)) return false;
  if (value == 0.0f) {
    for (const char* p = begin; p != result.ptr && *p != 'e' && *p != 'E'; ++p) {
      if (*p != '0' && *p != '.') return false;
    }
  } else if (!std::isnormal(value) || value == std::numeric_limits<float>::min()) {
    return false;
  }
  magnitude = value;
  pos = static_cast<std::size_t>(result.ptr - text.data());
  return true;
}

// Everything ScanFloat reads other than the short decimals it tries first. Never inlined, so that
// the short path stays a small function.
[[gnu::noinline]] bool ScanOtherFloat(std::string_view text, std::size_t& pos, float& value) {
  std::size_t at = SkipBlanks(text, pos);
  if (at == text.size()) return false;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  if (at == text.size()) return false;

  float magnitude = 0.0f;
  const char first = ToLowerAscii(text[at]);
  if (ScanPlainDecimal(text, at, magnitude)) {
    // done in one pass
  } else if (first == 'n') {
    if (!MatchesWord(text, at, "nan")) return false;
    at += 3;
    magnitude = std::numeric_limits<float>::quiet_NaN();
  } else if (first == 'i') {
    if (!MatchesWord(text, at, "inf")) return false;
    at += 3;
    // Once an 'i' follows "inf", scanf has taken it and needs the whole "infinity".
    if (at < text.size() && ToLowerAscii(text[at]) == 'i') {
      if (!MatchesWord(text, at, "inity")) return false;
      at += 5;
    }
    magnitude = std::numeric_limits<float>::infinity();
  } else {
    bool hexadecimal = false;
    const std::size_t end = CollectNumberCharacters(text, at, hexadecimal);
    std::string_view run = text.substr(at, end - at);
    if (run.empty() || (hexadecimal && run.size() == 2)) return false;  // nothing, or "0x" alone
    if (hexadecimal) run.remove_prefix(2);
    long roughMagnitude = 0;
    const std::string_view convertible =
        ConvertiblePart(run, hexadecimal ? 'p' : 'e', roughMagnitude, hexadecimal ? 4 : 1);
    if (convertible.empty()) {
      if (!hexadecimal) return false;  // "." converts nothing
      // "0x." and the like: scanf converts the leading "0".
    } else {
      const auto result = std::from_chars(convertible.data(), convertible.data() + convertible.size(), magnitude,
                                          hexadecimal ? std::chars_format::hex : std::chars_format::general);
      if (result.ec == std::errc::result_out_of_range) {
        magnitude = roughMagnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
      } else if (result.ec != std::errc()) {
        return false;
      }
    }
    at = end;
  }
  value = negative ? -magnitude : magnitude;
  pos = at;
  return true;
}

// ScanFloat, inline for ScanFloats. Nearly every number of a file the OBJ writer wrote is a short
// decimal: read at once, where the general path would come to the same answer after the same blanks
// and sign.
inline bool ScanFloatInline(std::string_view text, std::size_t& pos, float& value) {
  const char* p = text.data() + pos;
  const char* const end = text.data() + text.size();
  while (p != end && IsBlank(*p)) ++p;
  if (p == end) return false;  // only blanks left
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  float magnitude = 0.0f;
  if (const char* numberEnd = p != end ? ScanShortDecimal(p, end, magnitude) : nullptr) {
    value = negative ? -magnitude : magnitude;
    pos = static_cast<std::size_t>(numberEnd - text.data());
    return true;
  }
  return ScanOtherFloat(text, pos, value);
}

}  // namespace

bool ScanFloat(std::string_view text, std::size_t& pos, float& value) { return ScanFloatInline(text, pos, value); }

int ScanFloats(std::string_view text, float* values, int maxCount) {
  std::size_t pos = 0;
  int count = 0;
  while (count < maxCount && ScanFloatInline(text, pos, values[count])) ++count;
  return count;
}

IntScan ScanInt(std::string_view text, std::size_t& pos, int& value) {
  std::size_t at = SkipBlanks(text, pos);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at == text.size() || !IsDigit(text[at])) return IntScan::kNotANumber;
  // Accumulated as a negative number, whose range reaches INT_MIN.
  long long accumulated = 0;
  bool fits = true;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    if (!fits) continue;
    accumulated = accumulated * 10 - (text[at] - '0');
    if (accumulated < static_cast<long long>(INT_MIN)) fits = false;
  }
  if (fits && !negative && accumulated < -static_cast<long long>(INT_MAX)) fits = false;
  pos = at;
  if (!fits) return IntScan::kOutOfRange;
  value = static_cast<int>(negative ? accumulated : -accumulated);
  return IntScan::kRead;
}

int ScanIntegers(std::string_view text, std::string_view format, int* values, bool* outOfRange) {
  if (outOfRange) *outOfRange = false;
  std::size_t pos = 0;
  int count = 0;
  for (std::size_t f = 0; f < format.size(); ++f) {
    if (IsBlank(format[f])) {
      pos = SkipBlanks(text, pos);
    } else if (format[f] == '%' && f + 1 < format.size() && format[f + 1] == 'd') {
      ++f;
      const IntScan result = ScanInt(text, pos, values[count]);
      if (result == IntScan::kOutOfRange && outOfRange) *outOfRange = true;
      if (result != IntScan::kRead) break;
      ++count;
    } else {
      if (pos == text.size() || text[pos] != format[f]) break;
      ++pos;
    }
  }
  return count;
}

}  // namespace Tavrin::ObjFormat
