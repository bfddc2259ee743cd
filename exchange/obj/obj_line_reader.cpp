/*
 * Reads OBJ/MTL logical lines: ReadRawLine skips leading blanks and, at a trailing backslash, has
 * JoinContinuedLines copy the physical lines into raw_; ReadLine then collapses blanks into text_
 * only when the line needs it. Both buffers are reused, so a returned view lasts until the next
 * read.
 */
#include "exchange/obj/obj_line_reader.h"

namespace Tavrin {

namespace {

using ObjLineDetail::ContinuationAt;
using ObjLineDetail::IsBlank;
using ObjLineDetail::SkipLeadingBlanks;

std::string_view TrimBlanks(std::string_view text) {
  text = SkipLeadingBlanks(text);
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

}  // namespace

std::string_view CollapseBlanks(std::string_view line, std::string& storage) {
  line = TrimBlanks(line);
  bool clean = true;
  // Stops at the first tab or space followed by a blank: "v 1 2" stays a view of the input, "v  1"
  // or "v\t1" is rebuilt.
  for (std::size_t i = 0; i < line.size() && clean; ++i) {
    if (line[i] == '\t' || (line[i] == ' ' && i + 1 < line.size() && IsBlank(line[i + 1]))) clean = false;
  }
  if (clean) return line;
  storage.clear();
  for (char c : line) {
    if (IsBlank(c)) {
      if (storage.empty() || storage.back() != ' ') storage.push_back(' ');
    } else {
      storage.push_back(c);
    }
  }
  return storage;
}

std::string_view OperandAfterKeyword(std::string_view raw) {
  std::size_t pos = 0;
  while (pos < raw.size() && !IsBlank(raw[pos])) ++pos;
  return TrimBlanks(raw.substr(pos));
}

bool CTavrinObjLineReader::ReadLine(CTavrinObjLine& line) {
  if (!ReadRawLine(line.raw)) return false;
  line.text = CollapseBlanks(line.raw, text_);
  return true;
}

std::string_view CTavrinObjLineReader::JoinContinuedLines(std::string_view physical, std::size_t continuation) {
  // Each physical line is gone once the next one is read.
  raw_.assign(physical);
  for (;;) {
    // Blanks the backslash of the physical line appended last, which starts at raw_.size() -
    // physical.size(): "f 1 \" then "2" gives "f 1  2".
    raw_[raw_.size() - physical.size() + continuation] = ' ';
    // At end of file the line joined so far is answered.
    if (!lines_.ReadLine(physical)) break;
    raw_.append(physical);
    continuation = ContinuationAt(physical);
    if (continuation == std::string_view::npos) break;
  }
  return raw_;
}

}  // namespace Tavrin
