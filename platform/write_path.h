#pragma once
// WritePath: where a write to a path lands, found the way an open finds it, with the kernel's
// protected-links rule applied by us; OpenForWriting: a plain open for writing under that rule.

#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace Tavrin::Platform {

// Resolve walks the path one name at a time from the current folder (or "/"), following links as
// an open follows them, and ends at the folder that holds the final name.
//
// Behavior and limitations:
// - A link is followed only where the kernel's protected_symlinks rule would follow it, whatever
//   the kernel's setting: a link in a sticky folder that others may write is followed only when it
//   belongs to the writing user or to the folder's owner; any other is refused with EACCES
//   ("Permission denied"). Every link on the way counts, those naming folders included.
// - At most 40 links are followed (then ELOOP); a link's text is read from the link itself, so a
//   link swapped for another after its owner was checked is never followed.
// - A dangling link resolves to the name it points to, which does not exist (Exists() is false),
//   as an open with O_CREAT would make that file.
// - A path naming a folder ("/", ".", "..", a final '/', a link to a folder) answers EISDIR; a
//   final '/' after a file answers ENOTDIR. Search permission is checked by the kernel at every
//   folder; the reasons are those of an open.
// - The working text is limited to 8191 bytes (the path and the link texts spliced into it), then
//   ENAMETOOLONG; a path of 4096 bytes or more answers ENAMETOOLONG as an open would.
// - Allocates nothing, so that it serves where memory has run out.
// - /proc's descriptor links (such as /dev/stdout naming a pipe) hold no path and cannot be followed.
class WritePath {
 public:
  WritePath() = default;
  WritePath(const WritePath&) = delete;
  WritePath& operator=(const WritePath&) = delete;
  ~WritePath() { Reset(); }

  // 0, or an errno value that says why `path` (a NUL-terminated byte string) leads nowhere.
  int Resolve(const char* path);
  // As Resolve, for a path that names a folder (a final '/' or none): Folder() is that folder
  // itself, Name() is empty and Info() describes it. With `create`, the folders that are missing
  // are made on the way (0777 less the umask), as `mkdir -p` makes them; a name that stands for
  // something else than a folder answers ENOTDIR.
  int ResolveFolder(const char* path, bool create);
  void Reset();

  // An O_PATH descriptor of the folder that holds the final name (of the folder itself after
  // ResolveFolder); owned by this object.
  int Folder() const { return folder_; }
  // Hands the folder's descriptor to the caller, who closes it.
  int ReleaseFolder();
  const char* Name() const { return name_; }
  // Whether the final name exists, and what stands there (not followed: never a link).
  bool Exists() const { return exists_; }
  // Whether the path's last name was a link, followed to the final name.
  bool ThroughLink() const { return throughLink_; }
  const struct stat& Info() const { return info_; }

 private:
  enum class Goal { kFile, kFolder, kMadeFolder };
  int Walk(const char* path, Goal goal);

  int folder_ = -1;
  char name_[NAME_MAX + 1] = {};
  bool exists_ = false;
  bool throughLink_ = false;
  struct stat info_ {};
};

// Whether a link owned by `linkOwner` in the folder described by `folder` may be followed under the
// protected_symlinks rule by the effective user.
bool MayFollowLink(const struct stat& folder, uid_t linkOwner);

// Opens `path` as open(path, flags, mode) would for writing (flags hold O_WRONLY or O_RDWR, and may
// hold O_CREAT, O_EXCL, O_TRUNC, O_APPEND), with links followed only under WritePath's rule. The
// descriptor is close-on-exec and takes no controlling terminal. A FIFO without a reader is refused
// at once (ENXIO) rather than waited on; the descriptor is blocking once open. Answers the
// descriptor, or -1 with errno set. Allocates nothing.
int OpenForWriting(const char* path, int flags, mode_t mode = 0666);

// Writes all `size` bytes at `data` to `fd`, again after an interruption or a short write. Answers 0,
// or the errno value of the failed write (EIO for a write that took nothing). Allocates nothing.
int WriteAll(int fd, const char* data, std::size_t size);

// Rewrites `path` with `text`: opened by OpenForWriting (created 0666 less the umask, or emptied),
// written whole, closed. Answers whether all of it was written. Allocates nothing, so that a log can
// be written when memory has run out.
bool RewriteFile(const char* path, std::string_view text);

}  // namespace Tavrin::Platform
