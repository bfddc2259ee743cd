#pragma once
// CTavrinTextLineReader: splits text into physical lines, read from a buffer or a stream.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  bool ReadLine(std::string_view& line) { return (!skipLineFeed_ && TakeBufferedLine(line)) || ReadLineAcrossChunks(line); }

  // True when the stream reported a read error (as opposed to its end).
  bool Failed() const { return failed_; }

 private:
  // The first '\n' or '\r' in [p, end), or end. Sixteen or eight bytes at a time: a line is a few
  // dozen bytes, too short for a library search's call to pay, twice over for the two characters.
  static const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the instructions (every x86-64 one).
    const __m128i lineFeed = _mm_set1_epi8('\n'), carriageReturn = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const unsigned found = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn))));
      if (found != 0) return p + std::countr_zero(found);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
      for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // The high bit of each byte that is zero after the xor (and perhaps of bytes above it, which
        // the lowest one hides).
        const std::uint64_t lineFeeds = word ^ (kOnes * '\n'), returns = word ^ (kOnes * '\r');
        const std::uint64_t found = ((lineFeeds - kOnes) & ~lineFeeds & kHighBits) | ((returns - kOnes) & ~returns & kHighBits);
        if (found != 0) return p + std::countr_zero(found) / 8;
      }
    }
    while (p != end && *p != '\n' && *p != '\r') ++p;
    return p;
  }
  // The next line when its end is in the data read so far and no '\n' of a "\r\n" is left to skip
  // first; else false, with the data searched up to its end.
  bool TakeBufferedLine(std::string_view& line) {
    const char* const begin = data_.data();
    const char* const end = begin + data_.size();
    const char* const lineEnd = searched_ < data_.size() ? FindLineEnd(begin + searched_, end) : end;
    if (lineEnd == end) {
      searched_ = data_.size();
      return false;
    }
    line = data_.substr(pos_, static_cast<std::size_t>(lineEnd - begin) - pos_);
    std::size_t next = static_cast<std::size_t>(lineEnd - begin) + 1;
    if (*lineEnd == '\r') {
      // Whether a '\n' follows is known only once the next byte is there.
      if (next < data_.size()) {
        next += data_[next] == '\n' ? 1 : 0;
      } else {
        skipLineFeed_ = true;
      }
    }
    pos_ = searched_ = next;
    return true;
  }
  // ReadLine where the line's end is not in the data read so far, or a '\n' may have to be skipped.
  bool ReadLineAcrossChunks(std::string_view& line);
  // Appends the next chunk of the stream to `storage_`, first dropping the lines already answered.
  // False when nothing more can be read.
  bool ReadChunk();

  std::istream* stream_ = nullptr;
  std::size_t chunkSize_ = kDefaultChunkSize;
  std::string storage_;     // stream data from the current line on, then room for the next chunk
  std::string_view data_;   // the text, or the filled start of storage_
  std::size_t pos_ = 0;     // start of the next line in data_
  std::size_t searched_ = 0;  // data_ from pos_ up to here holds no line end
  bool skipLineFeed_ = false;  // the last line ended with '\r': a '\n' right after it belongs to it
  bool streamEnded_ = false;
  bool failed_ = false;
};

}  // namespace Tavrin
