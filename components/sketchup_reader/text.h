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
// A new BSTR holding `text`; E_OUTOFMEMORY when it cannot be made.
Platform::Com::HRESULT MakeBstr(std::u16string_view text, Platform::Com::BSTR* out);

}  // namespace Tavrin::SketchUpReader
