#include "exchange/obj/text_line_reader.h"

#include <cstring>

namespace Tavrin {

CTavrinTextLineReader::CTavrinTextLineReader(std::string_view text) : data_(text), streamEnded_(true) {}

CTavrinTextLineReader::CTavrinTextLineReader(std::istream& stream, std::size_t chunkSize)
    : stream_(&stream), chunkSize_(chunkSize > 0 ? chunkSize : 1) {}

bool CTavrinTextLineReader::ReadChunk() {
  if (streamEnded_) return false;
  if (pos_ > 0) {
    storage_.erase(0, pos_);
    searched_ -= pos_;
    pos_ = 0;
  }
  const std::size_t filled = storage_.size();
  storage_.resize(filled + chunkSize_);
  stream_->read(storage_.data() + filled, static_cast<std::streamsize>(chunkSize_));
  const std::size_t got = static_cast<std::size_t>(stream_->gcount());
  storage_.resize(filled + got);
  data_ = storage_;
  if (got < chunkSize_) {
    streamEnded_ = true;
    failed_ = stream_->bad();
  }
  return got > 0;
}

bool CTavrinTextLineReader::ReadLine(std::string_view& line) {
  for (;;) {
    if (skipLineFeed_) {
      if (pos_ == data_.size() && ReadChunk()) continue;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
      skipLineFeed_ = false;
      searched_ = pos_;
    }
    const char* begin = data_.data() + searched_;
    const std::size_t length = data_.size() - searched_;
    const char* end = length > 0 ? static_cast<const char*>(std::memchr(begin, '\n', length)) : nullptr;
    const std::size_t beforeLineFeed = end ? static_cast<std::size_t>(end - begin) : length;
    if (const void* carriageReturn = beforeLineFeed > 0 ? std::memchr(begin, '\r', beforeLineFeed) : nullptr) {
      end = static_cast<const char*>(carriageReturn);
      skipLineFeed_ = true;
    }
    if (end) {
      const std::size_t lineEnd = static_cast<std::size_t>(end - data_.data());
      line = data_.substr(pos_, lineEnd - pos_);
      pos_ = searched_ = lineEnd + 1;
      return true;
    }
    searched_ = data_.size();
    if (ReadChunk()) continue;
    if (pos_ == data_.size()) return false;
    line = data_.substr(pos_);  // the last line, without a line end
    pos_ = searched_ = data_.size();
    return true;
  }
}

}  // namespace Tavrin
