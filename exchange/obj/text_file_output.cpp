#include "exchange/obj/text_file_output.h"

namespace Tavrin::ObjFormat {

bool TextFileOutput::Open(const std::string& path) {
  buffer_.clear();
  return file_.Open(path);
}

bool TextFileOutput::Flush() {
  if (!buffer_.empty() && file_.IsOpen()) file_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
  return !file_.Failed();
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
