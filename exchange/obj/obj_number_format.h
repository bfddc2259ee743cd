#pragma once
// Numbers as the OBJ and MTL files carry them: six significant digits in the form printf's "%g"
// chooses, independent of the C locale and without allocating.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavrin::ObjFormat {

// The most characters FormatNumber writes ("-1.23457e-308" and "-nan" fit with room to spare).
inline constexpr std::size_t kMaxNumberLength = 16;

// Writes `value` at `out` exactly as printf("%g", value) does in the "C" locale (six significant
// digits, fixed or exponent notation, trailing zeros dropped, at least two exponent digits, "-0",
// "inf", "-inf", "nan", "-nan") and answers the end of the text. `out` must have room for
// kMaxNumberLength characters; nothing is zero-terminated.
char* FormatNumber(char* out, double value);

// Appends FormatNumber's text. A float is written as printf writes it after its promotion to double.
void AppendNumber(std::string& out, double value);
inline void AppendNumber(std::string& out, float value) { AppendNumber(out, static_cast<double>(value)); }

// Appends `value` in decimal, as the face numbers are written.
void AppendUnsigned(std::string& out, std::uint64_t value);

}  // namespace Tavrin::ObjFormat
