#pragma once
// TextFileOutput: a text file written through one large buffer, which knows whether every byte
// reached the file.

#include <string>

namespace Tavrin::ObjFormat {

// Callers append to Buffer() and call FlushIfFull() now and then; nothing is converted (the text is
// UTF-8 with '\n' line ends as given).
//
// Behavior and limitations:
// - The first failed write, and a failed close, make Failed() true for good; text appended after
//   that is dropped.
// - Closing an output that is not open changes nothing and answers !Failed().
class TextFileOutput {
 public:
  TextFileOutput() { buffer_.reserve(kFlushSize + kFlushSize / 4); }
  TextFileOutput(const TextFileOutput&) = delete;
  TextFileOutput& operator=(const TextFileOutput&) = delete;
  ~TextFileOutput() { Close(); }

  // Creates or truncates the file at the UTF-8 `path` for writing. False when it cannot be opened
  // (an output already open is closed first).
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }

  std::string& Buffer() { return buffer_; }
  void FlushIfFull() {
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // Hands the buffered text to the file; false once anything failed.
  bool Flush();
  // Flushes and closes; true when every byte was written and the file closed cleanly.
  bool Close();
  bool Failed() const { return failed_; }

 private:
  static constexpr std::size_t kFlushSize = 1 << 20;

  int fd_ = -1;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace Tavrin::ObjFormat
