#pragma once
// TextFileOutput: a text file written through one large buffer, which knows whether every byte
// reached the file and replaces its target only when it did.

#include <string>

#include "platform/atomic_file.h"

namespace Tavrin::ObjFormat {

// Callers append to Buffer() and call FlushIfFull() now and then; nothing is converted (the text is
// UTF-8 with '\n' line ends as given). The text is saved through Platform::AtomicFile, which
// Commit puts in the target's place (see there for when the target is written in place).
//
// Behavior and limitations:
// - The first failed write, and a failed close, make Failed() true for good; text appended after
//   that is dropped, and Error() tells why.
// - An output destroyed or discarded before Commit leaves the target as it was; a target written in
//   place is left as it was too where Platform::AtomicFile can (see there).
class TextFileOutput {
 public:
  TextFileOutput() { buffer_.reserve(kFlushSize + kFlushSize / 4); }
  TextFileOutput(const TextFileOutput&) = delete;
  TextFileOutput& operator=(const TextFileOutput&) = delete;

  // Prepares the new file for the UTF-8 `path`. False when it cannot be made (an output already
  // open is discarded first).
  bool Open(const std::string& path);
  bool IsOpen() const { return file_.IsOpen(); }

  std::string& Buffer() { return buffer_; }
  void FlushIfFull() {
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // Hands the buffered text to the file; false once anything failed.
  bool Flush();
  // Flushes and closes the new file; true when every byte was written and the file closed cleanly.
  bool Close();
  // Closes (when still open) and puts the new file in the target's place; false when anything failed.
  bool Commit();
  // Drops the new file; the target stays as it was.
  void Discard() {
    buffer_.clear();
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
  static constexpr std::size_t kFlushSize = 1 << 20;

  Platform::AtomicFile file_;
  std::string buffer_;
};

}  // namespace Tavrin::ObjFormat
