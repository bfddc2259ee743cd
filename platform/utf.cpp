/*
 * Converts between UTF-16, UTF-8 and wide text by hand, without a locale. UTF-16 to UTF-8 joins
 * surrogate pairs and writes through AppendUtf8. UTF-8 and wide text to UTF-16 decode scalar
 * values and write through AppendCodePoint, which splits values above U+FFFF into pairs.
 */
#include "platform/utf.h"

namespace Tavrin::Platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void AppendUtf16AsUtf8(std::string& out, std::u16string_view text) {
  // Each UTF-16 unit gives at least one byte, so this is a lower bound on the growth.
  out.reserve(out.size() + text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
      const char32_t low = text[i + 1];
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      out.push_back('?');
    } else {
      AppendUtf8(out, c);
    }
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  AppendUtf16AsUtf8(out, text);
  return out;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    out.push_back(kReplacement);
  } else if (c >= 0x10000) {
    // This reverses the pairing: 0x1F600 less 0x10000 is 0xF600, whose top ten bits 0x3D and low
    // ten bits 0x200 give D83D DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they can only start an overlong two-byte form, and F5 and
    // above could only give values past U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1; c = b0 & 0x1F; minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2; c = b0 & 0x0F; minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3; c = b0 & 0x07; minimum = 0x10000;
    } else {
      out.push_back(kReplacement);  // continuation byte or a lead byte no valid sequence uses
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool complete = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        complete = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    // The minimum catches overlong forms that the lead byte test does not: E0 80 80 decodes to 0,
    // below 0x800.
    if (!complete || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // A broken sequence yields one replacement and resumes at the first byte that did not fit.
      out.push_back(kReplacement);
      i = j;  // j > i always, so the loop moves on
      continue;
    }
    AppendCodePoint(out, c);
    i = j;
  }
  return out;
}

std::u16string WideToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Each unit is one code point; any value that lies above U+10FFFF or among the surrogates after
  // the cast becomes U+FFFD.
  for (wchar_t w : text) AppendCodePoint(out, static_cast<char32_t>(w));
  return out;
}

}  // namespace Tavrin::Platform
