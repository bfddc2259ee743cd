#pragma once
// TextFileOutput: a text file written through one large buffer, which knows whether every byte
// reached the file and replaces its target only when it did.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace Tavrin::ObjFormat {

// Callers append text, or write it straight into room the output answers; the buffer goes to the
// file whenever it lacks room. Nothing is converted (the text is UTF-8 with '\n' line ends as
// given). The text is saved through Platform::AtomicFile, which Commit puts in the target's place
// (see there for when the target is written in place).
//
// Behavior and limitations:
// - The first failed write, and a failed close, make Failed() true for good; text appended after
//   that is dropped, and Error() tells why.
// - An output destroyed or discarded before Commit leaves the target as it was; a target written in
//   place is left as it was too where Platform::AtomicFile can (see there).
class TextFileOutput {
 public:
  // The most room one Room call may ask for.
  static constexpr std::size_t kMostRoom = 4096;

  TextFileOutput() : buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}
  TextFileOutput(const TextFileOutput&) = delete;
  TextFileOutput& operator=(const TextFileOutput&) = delete;

  // Prepares the new file for the UTF-8 `path`. False when it cannot be made (an output already
  // open is discarded first).
  bool Open(const std::string& path);
  bool IsOpen() const { return file_.IsOpen(); }

  void Append(std::string_view text) {
    if (text.size() > kBufferSize - size_) {
      AppendLong(text);
      return;
    }
    std::memcpy(buffer_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  void Append(char c) {
    *Room(1) = c;
    ++size_;
  }
  // Room for `count` (at most kMostRoom) characters at the end of the text: the caller writes
  // there and hands the end of what it wrote to EndAt before any other call.
  char* Room(std::size_t count) {
    assert(count <= kMostRoom);
    if (count > kBufferSize - size_) Flush();
    return buffer_.get() + size_;
  }
  void EndAt(const char* end) {
    assert(end >= buffer_.get() + size_ && end <= buffer_.get() + kBufferSize);
    size_ = static_cast<std::size_t>(end - buffer_.get());
  }

  // Hands the buffered text to the file; false once anything failed.
  bool Flush();
  // Flushes and closes the new file; true when every byte was written and the file closed cleanly.
  bool Close();
  // Closes (when still open) and puts the new file in the target's place; false when anything failed.
  bool Commit();
  // Drops the new file; the target stays as it was.
  void Discard() {
    size_ = 0;
    file_.Discard();
  }
  bool Failed() const { return file_.Failed(); }
  // Why the output failed, in English ("No space left on device"); empty when it did not.
  std::string Error() const { return file_.Error(); }
  // The file that holds the text once committed (see Platform::AtomicFile::Identity).
  const Platform::FileIdentity& Identity() const { return file_.Identity(); }

  // Flushes both and commits them together: when `second` cannot be put in place, `first` is put
  // back (Platform::CommitBoth). False when either failed; Failed() tells which.
  static bool CommitBoth(TextFileOutput& first, TextFileOutput& second);

 private:
  // 1.25 MiB. The size matters beyond the number of writes: a freed block this large raises the
  // size from which the allocator maps blocks of their own, and with a 1 MiB buffer the later
  // blocks in between stayed on the heap and raised the conversion's peak by about 2 MB.
  static constexpr std::size_t kBufferSize = (std::size_t{1} << 20) + (std::size_t{1} << 18);
  static_assert(kMostRoom <= kBufferSize);

  // Appends text that does not fit in the buffer's free room.
  void AppendLong(std::string_view text);

  Platform::AtomicFile file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
};

}  // namespace Tavrin::ObjFormat
