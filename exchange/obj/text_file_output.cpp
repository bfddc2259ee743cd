/*
 * Holds the buffer's slower paths: writing it out, text larger than its free room, and closing or
 * committing. Each of those flushes first so no buffered text is left behind.
 */
#include "exchange/obj/text_file_output.h"

namespace Tavrin::ObjFormat {

bool TextFileOutput::Open(const std::string& path) {
  size_ = 0;
  return file_.Open(path);
}

bool TextFileOutput::Flush() {
  // The buffer is emptied even when no file is open, so text appended then is dropped.
  if (size_ != 0 && file_.IsOpen()) file_.Write(buffer_.get(), size_);
  size_ = 0;
  return !file_.Failed();
}

void TextFileOutput::AppendLong(std::string_view text) {
  Flush();
  // Text that fits the whole buffer starts it afresh; anything longer goes straight to the file.
  if (text.size() <= kBufferSize) {
    std::memcpy(buffer_.get(), text.data(), text.size());
    size_ = text.size();
  } else if (file_.IsOpen()) {
    file_.Write(text.data(), text.size());
  }
}

bool TextFileOutput::Close() {
  Flush();
  return file_.Close();
}

bool TextFileOutput::Commit() {
  Flush();
  return file_.Commit();
}

bool TextFileOutput::CommitBoth(TextFileOutput& first, TextFileOutput& second) {
  first.Flush();
  second.Flush();
  return Platform::CommitBoth(first.file_, second.file_);
}

}  // namespace Tavrin::ObjFormat
