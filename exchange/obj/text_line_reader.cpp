#include "exchange/obj/text_line_reader.h"

#include <cstring>

namespace Tavrin {

CTavrinTextLineReader::CTavrinTextLineReader(std::string_view text) : data_(text), streamEnded_(true) {}

CTavrinTextLineReader::CTavrinTextLineReader(std::istream& stream, std::size_t chunkSize)
    : stream_(&stream), chunkSize_(chunkSize > 0 ? chunkSize : 1) {}

bool CTavrinTextLineReader::ReadChunk() {
  if (streamEnded_) return false;
  // The unanswered rest moves to the start of storage_; storage_ only ever grows, so that the room
  // past the data is not cleared again for every chunk.
  const std::size_t kept = data_.size() - pos_;
  if (pos_ > 0) {
    std::memmove(storage_.data(), data_.data() + pos_, kept);
    searched_ -= pos_;
    pos_ = 0;
  }
  if (storage_.size() < kept + chunkSize_) storage_.resize(kept + chunkSize_);
  stream_->read(storage_.data() + kept, static_cast<std::streamsize>(chunkSize_));
  const std::size_t got = static_cast<std::size_t>(stream_->gcount());
  data_ = std::string_view(storage_.data(), kept + got);
  if (got < chunkSize_) {
    streamEnded_ = true;
    failed_ = stream_->bad();
  }
  return got > 0;
}

bool CTavrinTextLineReader::ReadLineAcrossChunks(std::string_view& line) {
  for (;;) {
    if (skipLineFeed_) {
      if (pos_ == data_.size() && ReadChunk()) continue;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
      skipLineFeed_ = false;
      searched_ = pos_;
    }
    if (TakeBufferedLine(line)) return true;
    if (ReadChunk()) continue;
    if (pos_ == data_.size()) return false;
    line = data_.substr(pos_);  // the last line, without a line end
    pos_ = searched_ = data_.size();
    return true;
  }
}

}  // namespace Tavrin
