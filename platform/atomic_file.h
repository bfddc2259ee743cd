#pragma once
// AtomicFile: an output file that replaces its target only once the whole new file is written.

#include <cstddef>
#include <cstdio>
#include <string>

namespace Tavrin::Platform {

// Open creates a new file beside the target; the caller writes through Write or through Stream;
// Commit closes the new file and renames it over the target. Anything that fails removes the new
// file, so that the folder holds exactly what it held before.
//
// Behavior and limitations:
// - A target that is a symbolic link keeps its link: the file it finally points to is replaced
//   (a dangling link gets that file made).
// - The new file gets the mode an existing regular target had; without one, the mode a plain
//   create gives (0666 less the umask). Owner and other attributes are not carried over.
// - A target that exists and is neither a regular file nor a folder (a device such as /dev/null or
//   /dev/full, a FIFO) cannot be replaced by a rename: it is opened and written in place.
// - A target that is a folder is refused (EISDIR) before anything is made.
// - Nothing is synced to the disk: a clean close is what Commit asks of the new file.
// - Every failure answers false and keeps its reason: ErrorNumber (errno) and Error (the English
//   text). The first failure is kept.
// - Destroying an output that was not committed discards it.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { Discard(); }

  // Prepares the output for the UTF-8 `path`: resolves the target and creates the new file beside
  // it (or opens the device in place). An output already open is discarded first.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0 || stream_ != nullptr; }

  // Writes `size` bytes at the end of what was written; false on a failed write, which is kept.
  // Not to be mixed with Stream.
  bool Write(const char* data, std::size_t size);
  // The new file as a buffered stream (made on the first call, null when it cannot be made).
  // Failed stream writes are the caller's to report through Fail; Commit notices a stream error.
  std::FILE* Stream();

  // Closes the new file; false, with the new file removed, when it was not written whole.
  bool Close();
  // Closes (when still open) and renames the new file over the target; false, with the new file
  // removed and the target untouched, when anything failed.
  bool Commit();
  // Removes the new file unless it was committed; the target is untouched.
  void Discard();

  // Marks the output failed with `error` (an errno value); the first failure is kept.
  void Fail(int error);
  bool Failed() const { return error_ != 0; }
  int ErrorNumber() const { return error_; }
  // The reason of the first failure in English ("No space left on device"); empty without one.
  std::string Error() const;

  // The file that Commit replaces: the path with its symbolic links followed.
  const std::string& TargetPath() const { return target_; }

 private:
  bool CloseDescriptor();

  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  std::string target_;
  std::string temporary_;  // empty when writing in place
  bool inPlace_ = false;
  bool closed_ = false;
  int error_ = 0;
};

}  // namespace Tavrin::Platform
