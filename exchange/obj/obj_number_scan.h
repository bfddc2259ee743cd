#pragma once
// Numbers as the OBJ and MTL readers take them from a line: exactly what this platform's scanf
// accepts for "%f", "%d" and formats such as "%d/%d/%d", read independently of the C locale.

#include <cstddef>
#include <string_view>

namespace Tavrin::ObjFormat {

// "%f": skips leading white space (space, \t, \n, \v, \f, \r), then reads an optional '+' or '-'
// and a decimal number ("1", "1.", ".5", "2.5e-3"), a hexadecimal one ("0x1.8p3"), "inf",
// "infinity" or "nan" (letters in either case) and converts it straight into a float, correctly
// rounded. Like scanf it takes every character that may continue the number and converts the longest
// valid start of them: "1e+" reads as 1 and all three characters are taken. A value beyond the float
// range gives an infinity, one below it zero (as scanf stores them).
// Answers true and moves `pos` past the number, or false with `pos` and `value` unchanged.
bool ScanFloat(std::string_view text, std::size_t& pos, float& value);

// "%f %f ... %f" with `maxCount` conversions: reads floats one after the other from the start of
// `text` and answers how many were read before the first that could not be.
int ScanFloats(std::string_view text, float* values, int maxCount);

enum class IntScan {
  kRead,        // `value` holds the number
  kNotANumber,  // no digit where the number should start; `pos` and `value` unchanged
  kOutOfRange,  // the digits do not fit in an int; `pos` moved past them, `value` unchanged
};

// "%d": skips leading white space, then reads an optional '+' or '-' and decimal digits.
IntScan ScanInt(std::string_view text, std::size_t& pos, int& value);

// sscanf(text, format, ...) for a format of "%d" conversions, white space (which matches any run of
// white space, also none) and other characters (which must stand next in `text`). Answers the number
// of conversions stored in `values` before the first mismatch. A number that does not fit in an int
// ends the matching there, uncounted, and sets `*outOfRange` (when given); it is cleared otherwise.
// An empty text answers 0 where sscanf answers EOF.
int ScanIntegers(std::string_view text, std::string_view format, int* values, bool* outOfRange = nullptr);

}  // namespace Tavrin::ObjFormat
