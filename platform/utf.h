#pragma once
// Locale-independent conversions between the text encodings the system meets: UTF-16 (the model's
// strings and Qt), UTF-8 (file names, argv, narrow text) and this platform's UTF-32 wchar_t.

#include <string>
#include <string_view>

namespace Tavrin::Platform {

// UTF-16 to UTF-8. A lone surrogate becomes '?', as an unrepresentable character does in a narrow
// code page.
std::string Utf16ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of `text` to `out` (the same rules as Utf16ToUtf8).
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);

// UTF-8 to UTF-16. Every byte sequence that is not valid UTF-8 (stray continuation bytes, overlong
// forms, surrogates, values above U+10FFFF, truncated sequences) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-32 (wchar_t on this platform) to UTF-16: characters above U+FFFF become surrogate pairs,
// values that are no Unicode scalar value become U+FFFD.
std::u16string WideToUtf16(std::wstring_view text);

// Appends one Unicode code point to a UTF-16 text (a pair above U+FFFF, U+FFFD when invalid).
void AppendCodePoint(std::u16string& out, char32_t codePoint);

}  // namespace Tavrin::Platform
