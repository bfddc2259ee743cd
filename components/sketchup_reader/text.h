#pragma once
// UTF-8 and UTF-16 conversions of the component (it shares no code with the converter but the COM
// header).

#include <string>
#include <string_view>

#include "platform/com/com.h"

namespace Tavrin::SketchUpReader {

// UTF-8 (already validated by the JSON parser) to UTF-16.
std::u16string Utf8ToUtf16(std::string_view text);
// UTF-16 to UTF-8; false for a lone surrogate, which no file name can hold.
bool Utf16ToUtf8(std::u16string_view text, std::string* out);
// `text` (UTF-8) as it stands in a message: every control character (U+0000 to U+001F, U+007F to
// U+009F) becomes \u followed by four hex digits, as a JSON string writes it, so that a NUL or a line
// break cannot cut the message. A backslash that would read as such an escape ("\u" and four hex
// digits) becomes \u005C; all other text, backslashes and non-ASCII characters included, stays.
std::string EscapeControls(std::string_view text);
// EscapeControls(text) in double quotes: how messages quote the names a description gives.
std::string Quoted(std::string_view text);
// A new BSTR holding `text`; E_OUTOFMEMORY when it cannot be made.
Platform::Com::HRESULT MakeBstr(std::u16string_view text, Platform::Com::BSTR* out);

}  // namespace Tavrin::SketchUpReader
