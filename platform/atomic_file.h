#pragma once
// AtomicFile: an output file saved the way editors save on a multi-user system: a whole new file
// renamed over the target where a rename keeps everything but the content, else the target written
// in place as a plain write writes it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/file_probe.h"

namespace Tavrin::Platform {

// Open finds the target and prepares the new content's file; the caller writes through Write or
// through Stream; Commit puts the new content in the target's place. Anything that fails removes
// what Open made, so that the folder holds what it held before.
//
// Behavior and limitations:
// - The path is followed as Platform::WritePath follows it: a link in a sticky folder that others
//   may write is followed only when it belongs to the writing user or to the folder's owner, for
//   every link on the way; any other is refused with "Permission denied" and nothing is made.
// - Renamed save: the new content goes to a new file beside the target (".<name>.<random>.tmp"),
//   synced to the disk and renamed over the target by Commit, when the target is missing, or is a
//   regular file with one link owned by the writing user (or by anyone when root writes: the new
//   file then gets the target's owner and group), and the folder takes the new name. The new file
//   has the target's permission bits without set-uid, set-gid and sticky; a new target gets 0666
//   less the umask. ACLs and extended attributes are not carried over.
// - In-place save, for every other target (reached through a link, with more than one link, of
//   another owner, of a group the writing user cannot give a file, in a folder without write
//   permission or without room for the longer name, or answering EBUSY or EXDEV to the rename, as
//   a bind-mounted file does): the target is opened for writing as a plain write opens it, so it
//   succeeds and fails as that would, with the same reason. Its owner, mode and links stay. The new
//   content is collected in an unnamed file (in the target's folder, else in $TMPDIR or /tmp) and
//   copied over the target by Commit, after a copy of the earlier content was set aside the same
//   way: a copy that fails writes the earlier content back. A target the user can read is never
//   touched before its content is set aside: where that copy cannot be made (no room for it), or no
//   unnamed file at all, the output fails with the reason and the target stays as it was. A target
//   the user cannot read is written without a copy, emptied at Open when no unnamed file can be
//   made, as a plain write writes it. A set-uid bit that root's in-place write leaves (the kernel
//   keeps it for root) is not removed.
// - A missing target whose folder cannot take the longer name is made in place by Open and removed
//   again when it is not committed.
// - An existing target the user may not write is refused ("Permission denied") before anything is
//   made; root passes, as with a plain open.
// - A target that is a device, FIFO or socket is written directly. A FIFO without a reader is
//   refused at once ("No such device or address") rather than waited on.
// - A target that is a folder is refused (EISDIR) before anything is made.
// - SIGINT, SIGTERM and SIGHUP while a new file exists remove it before the program ends by the
//   signal (handlers installed on the first Open, for each signal whose disposition is the default;
//   at most 64 new files at a time are known to them). A signal that comes during a commit waits
//   for the commit to end. SIGKILL and a crash leave the new file behind.
// - Every failure answers false and keeps its reason: ErrorNumber (errno) and Error (the English
//   text). The first failure is kept. Commit of an output that was never opened answers false
//   ("Bad file descriptor").
// - Destroying an output that was not committed discards it.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile() { Discard(); }

  // Prepares the output for the UTF-8 `path` (see above). An output already open is discarded first.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0 && !finished_; }

  // Writes `size` bytes at the end of what was written; false on a failed write, which is kept.
  // Not to be mixed with Stream.
  bool Write(const char* data, std::size_t size);
  // The new content as a buffered stream (made on the first call, null when it cannot be made).
  // Failed stream writes are the caller's to report through Fail; Close notices a stream error.
  std::FILE* Stream();

  // Ends the writing: flushes and syncs the new content; false, with what Open made removed, when it
  // was not written whole. The target is untouched.
  bool Close();
  // Closes (when still open) and puts the new content in the target's place; false, with the target
  // as it was, when anything failed.
  bool Commit();
  // Removes what Open made unless it was committed; the target is untouched.
  void Discard();

  // Commit, with the earlier target kept so that RestoreEarlier can put it back until ForgetEarlier
  // (or Discard, or the next Open) lets it go. A renamed save keeps the earlier file under a second
  // name (swapped with the new one), an in-place save a copy of its content; nothing can be put back
  // into a device or FIFO, or into a target the user cannot read.
  bool CommitKeepingEarlier();
  // Puts back what stood at the target before CommitKeepingEarlier (removes a target that did not
  // exist); false, with the reason kept, when it cannot. True when nothing was kept.
  bool RestoreEarlier();
  void ForgetEarlier();

  // Marks the output failed with `error` (an errno value); the first failure is kept.
  void Fail(int error);
  bool Failed() const { return error_ != 0; }
  int ErrorNumber() const { return error_; }
  // The reason of the first failure in English ("No space left on device"); empty without one.
  std::string Error() const;

  // The file that Commit replaces: its folder with links followed, and its name.
  const std::string& TargetPath() const { return target_; }
  // The file holding the new content once Close (device) or Commit succeeded: what a reader checks
  // to know it reads this output. Unknown before that.
  const FileIdentity& Identity() const { return identity_; }

 private:
  enum class Route { kNone, kRename, kCopy, kDirect };
  enum class Earlier { kNone, kExchanged, kLinked, kCopied, kAbsent, kLost };

  int OpenExisting(const struct stat& info, bool throughLink);
  int OpenMissing();
  int OpenInPlace(const struct stat& info);
  int OpenDevice(const struct stat& info);
  bool MakeTemporary(mode_t mode);
  void DropTemporary();
  bool Place(bool keepEarlier);
  bool PlaceRenamed(bool keepEarlier);
  bool CopyIntoTarget(bool keepEarlier);
  void CloseDescriptors();

  int folder_ = -1;         // the folder holding the target (O_PATH)
  std::string name_;        // the target's name in folder_
  std::string target_;
  Route route_ = Route::kNone;
  int fd_ = -1;             // what Write writes: the new file, the unnamed file or the target
  int targetFd_ = -1;       // in-place save: the target, open for writing
  int backupFd_ = -1;       // Earlier::kCopied: the earlier content
  std::FILE* stream_ = nullptr;
  std::string temporary_;   // renamed save: the new file's name in folder_
  std::string backup_;      // Earlier::kLinked: the earlier file's second name
  int slot_ = -1;           // the signal handlers' entry for temporary_ or a created target
  bool created_ = false;    // Open made the target itself
  bool opened_ = false;
  bool finished_ = false;
  bool committed_ = false;
  Earlier earlier_ = Earlier::kNone;
  int lostReason_ = 0;      // Earlier::kLost: why nothing could be kept
  FileIdentity identity_;
  int error_ = 0;
};

// Commits `first` (CommitKeepingEarlier) and then `second`; when `second` cannot be committed,
// `first` is put back, so that both are replaced or neither is. Both are closed first; either not
// written whole discards both. The signals above wait until the pair is done. False on any failure:
// the output that failed has Failed() set; `first` has it as well when it could not be put back.
bool CommitBoth(AtomicFile& first, AtomicFile& second);

}  // namespace Tavrin::Platform
