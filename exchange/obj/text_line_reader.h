#pragma once
// CTavrinTextLineReader: splits text into physical lines, read from a buffer or a stream.

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace Tavrin {

// Behavior and limitations:
// - A line ends at "\n", "\r\n" or a lone "\r"; the line end is not part of the line. The last line
//   counts also without a line end; text that ends with a line end has no empty line after it.
// - Lines of any length are answered whole; the reader holds the current line and one chunk of the
//   stream at most. Bytes pass unchanged (a zero byte is part of the line).
// - Reading ends at the stream's end or at its first failure; Failed() tells the two apart.
// - The text or stream is borrowed and must outlive the reader.
class CTavrinTextLineReader {
 public:
  static constexpr std::size_t kDefaultChunkSize = 64 * 1024;

  explicit CTavrinTextLineReader(std::string_view text);
  // Reads `stream` in chunks of `chunkSize` bytes (at least 1) as lines are asked for.
  explicit CTavrinTextLineReader(std::istream& stream, std::size_t chunkSize = kDefaultChunkSize);

  // The next line, without its line end, valid until the next ReadLine. False when no line is left.
  bool ReadLine(std::string_view& line);

  // True when the stream reported a read error (as opposed to its end).
  bool Failed() const { return failed_; }

 private:
  // Appends the next chunk of the stream to `storage_`, first dropping the lines already answered.
  // False when nothing more can be read.
  bool ReadChunk();

  std::istream* stream_ = nullptr;
  std::size_t chunkSize_ = kDefaultChunkSize;
  std::string storage_;     // stream data from the current line on
  std::string_view data_;   // the text, or the filled part of storage_
  std::size_t pos_ = 0;     // start of the next line in data_
  std::size_t searched_ = 0;  // data_ from pos_ up to here holds no line end
  bool skipLineFeed_ = false;  // the last line ended with '\r': a '\n' right after it belongs to it
  bool streamEnded_ = false;
  bool failed_ = false;
};

}  // namespace Tavrin
