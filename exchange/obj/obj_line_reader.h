#pragma once
// CTavrinObjLineReader: the logical lines of an OBJ or MTL file.

#include <string>
#include <string_view>

#include "exchange/obj/text_line_reader.h"

namespace Tavrin {

// One logical line, valid until the next ReadLine.
struct CTavrinObjLine {
  // The line as keywords and numbers are read from it: blanks at both ends removed, every tab a
  // space, every run of spaces one space.
  std::string_view text;
  // The same line before its blanks were touched (only those at its start are gone): file names are
  // taken from it, so that a name with two spaces in a row survives.
  std::string_view raw;
};

namespace ObjLineDetail {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view SkipLeadingBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

// The position of the backslash that continues this physical line on the next one, or npos.
inline std::size_t ContinuationAt(std::string_view physical) {
  std::size_t end = physical.size();
  while (end > 0 && IsBlank(physical[end - 1])) --end;
  return end > 0 && physical[end - 1] == '\\' ? end - 1 : std::string_view::npos;
}

}  // namespace ObjLineDetail

// Behavior and limitations:
// - Physical lines end at "\n", "\r\n" or "\r" and may be of any length.
// - A backslash followed by nothing but blanks up to the end of its physical line joins the next
//   physical line to this one, in its place a space; any other backslash is text.
// - Spaces and tabs at the start of a logical line are skipped. Blank lines come back empty.
// - Lines come straight from the reader's buffer where nothing needs changing, so the usual line
//   costs no copy.
class CTavrinObjLineReader {
 public:
  // `lines` is borrowed and must outlive this reader.
  explicit CTavrinObjLineReader(CTavrinTextLineReader& lines) : lines_(lines) {}

  // False when no line is left.
  bool ReadLine(CTavrinObjLine& line);
  // The next line's `raw` form alone, for readers that take the numbers straight from it and make
  // the keyword form (CollapseBlanks) only for the lines that need it. False when no line is left.
  bool ReadRawLine(std::string_view& raw) {
    std::string_view physical;
    if (!lines_.ReadLine(physical)) return false;
    physical = ObjLineDetail::SkipLeadingBlanks(physical);
    const std::size_t continuation = ObjLineDetail::ContinuationAt(physical);
    raw = continuation == std::string_view::npos ? physical : JoinContinuedLines(physical, continuation);
    return true;
  }

 private:
  // The logical line that `physical` (without its leading blanks) starts, its backslash at
  // `continuation` continuing it on the next physical lines.
  std::string_view JoinContinuedLines(std::string_view physical, std::size_t continuation);

  CTavrinTextLineReader& lines_;
  std::string raw_;
  std::string text_;
};

// Turns `line` into its keyword form: blanks at both ends removed, tabs to spaces, every run of
// spaces one space. Answers a view of `line` when nothing changes, else of `storage`.
std::string_view CollapseBlanks(std::string_view line, std::string& storage);

// The text after the first word of `raw` (a keyword such as "mtllib"), with the spaces and tabs at
// both of its ends removed and the ones inside kept.
std::string_view OperandAfterKeyword(std::string_view raw);

}  // namespace Tavrin
