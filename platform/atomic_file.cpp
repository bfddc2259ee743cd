#include "platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/ending_signals.h"
#include "platform/errno_text.h"
#include "platform/write_path.h"

namespace Tavrin::Platform {
namespace {

constexpr std::size_t kStreamBufferSize = 1 << 20;
constexpr std::size_t kCopyBufferSize = 1 << 16;

// A name for the new file that no other writer picks: the process, the time and a counter.
std::string TemporaryName(const std::string& name, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(::getpid()) << 32) ^
                           (++counter * 0x9E3779B97F4A7C15ull) ^ attempt;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    suffix += kDigits[mix % 36];
    mix /= 36;
  }
  return "." + name + "." + suffix + ".tmp";
}

// The folder's path with its links followed, ending in '/'; empty when it cannot be told.
std::string FolderText(int folder) {
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  std::string text(PATH_MAX, '\0');
  const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size() || text[0] != '/') return std::string();
  text.resize(static_cast<std::size_t>(length));
  if (text.back() != '/') text += '/';
  return text;
}

// An unnamed file for content on its way: in `folder`, else in the temporary folder; -1 without one.
int MakeUnnamedFile(int folder) {
  int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  const char* temporary = std::getenv("TMPDIR");
  if (temporary == nullptr || *temporary != '/') temporary = "/tmp";
  return ::open(temporary, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Copies the whole content of `from` over the start of `to`; 0 or an errno value. Allocates
// nothing: a target emptied for the copy is never left so for want of memory.
int CopyContent(int from, int to) {
  char buffer[kCopyBufferSize];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(from, buffer, kCopyBufferSize, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::pwrite(to, buffer + done, static_cast<std::size_t>(got - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? errno : EIO;
      done += put;
    }
    offset += got;
  }
}

// Empties `to` and gives it the content of `from`, synced; 0 or an errno value.
int ReplaceContent(int from, int to) {
  if (::ftruncate(to, 0) != 0) return errno;
  if (const int error = CopyContent(from, to)) return error;
  return ::fsync(to) == 0 ? 0 : errno;
}

// A second descriptor of the open target `fd`, for reading its content; -1 with errno set.
int OpenForReading(int fd) {
  char self[32] = "/proc/self/fd/";
  const std::size_t prefix = std::strlen(self);
  *std::to_chars(self + prefix, self + sizeof self - 1, fd).ptr = '\0';
  return ::open(self, O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

// Whether an open for reading failed because the user may not read the file: such a target is
// written as a plain write would, without a copy of what it held.
bool CannotBeRead(int error) { return error == EACCES || error == EPERM; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the regular target `name` in `folder` for writing as a plain write opens it, without
// emptying it; -1 with errno set, ELOOP when it became a link.
int OpenTargetForWriting(int folder, const std::string& name) {
  return ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

constexpr int kLookAgain = -1;  // the target changed while it was looked at

}  // namespace

bool AtomicFile::Open(const std::string& path) {
  Discard();
  error_ = 0;
  opened_ = true;
  finished_ = false;
  committed_ = false;
  identity_ = {};
  target_ = path;
  int result = kLookAgain;
  for (int attempt = 0; attempt < 3 && result == kLookAgain; ++attempt) {
    CloseDescriptors();
    WritePath where;
    if (const int error = where.Resolve(path.c_str())) {
      result = error;
      break;
    }
    name_ = where.Name();
    folder_ = where.ReleaseFolder();
    const std::string folder = FolderText(folder_);
    if (!folder.empty()) target_ = folder + name_;
    result = where.Exists() ? OpenExisting(where.Info(), where.ThroughLink()) : OpenMissing();
  }
  if (result == 0) return true;
  Fail(result == kLookAgain ? EAGAIN : result);
  Discard();
  return false;
}

int AtomicFile::OpenMissing() {
  if (MakeTemporary(0666)) {
    route_ = Route::kRename;
    return 0;
  }
  // No new name fits beside it: the target is made in place, as a plain create makes it.
  fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return errno == EEXIST ? kLookAgain : errno;
  created_ = true;
  slot_ = Detail::AddLiveFile(folder_, name_.c_str());
  route_ = Route::kDirect;
  return 0;
}

int AtomicFile::OpenExisting(const struct stat& info, bool throughLink) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return OpenDevice(info);
  // What the user may not write is refused before anything is made, as a plain open refuses it.
  if (::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return errno;
  const uid_t user = ::geteuid();
  if (!throughLink && info.st_nlink == 1 && (info.st_uid == user || user == 0) && MakeTemporary(0600)) {
    // The new file takes the target's owner and group (root for any owner, a user for a group of
    // theirs) and its permission bits, never set-uid, set-gid or sticky.
    struct stat made {};
    const bool owned = ::fstat(fd_, &made) == 0 &&
                       ((made.st_uid == info.st_uid && made.st_gid == info.st_gid) ||
                        ::fchown(fd_, info.st_uid, info.st_gid) == 0);
    if (owned && ::fchmod(fd_, info.st_mode & 0777) == 0) {
      route_ = Route::kRename;
      return 0;
    }
    DropTemporary();
  }
  return OpenInPlace(info);
}

int AtomicFile::OpenInPlace(const struct stat& info) {
  targetFd_ = OpenTargetForWriting(folder_, name_);
  if (targetFd_ < 0) return errno == ELOOP ? kLookAgain : errno;
  struct stat opened {};
  if (::fstat(targetFd_, &opened) != 0) return errno;
  if (!SameFile(opened, info)) return kLookAgain;
  fd_ = MakeUnnamedFile(folder_);
  if (fd_ >= 0) {
    route_ = Route::kCopy;
    return 0;
  }
  // Nowhere to collect the content. A target the user can read holds content that could not be set
  // aside either: it is refused as it stands. One the user cannot read is emptied and written
  // directly, as a plain write does.
  const int unnamedError = errno;
  const int reader = OpenForReading(targetFd_);
  if (reader >= 0) {
    ::close(reader);
    return unnamedError;
  }
  if (!CannotBeRead(errno)) return errno;
  if (::ftruncate(targetFd_, 0) != 0) return errno;
  fd_ = targetFd_;
  targetFd_ = -1;
  route_ = Route::kDirect;
  return 0;
}

int AtomicFile::OpenDevice(const struct stat& info) {
  // O_NONBLOCK: a FIFO without a reader answers ENXIO instead of holding the open.
  fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return errno == ELOOP ? kLookAgain : errno;
  struct stat opened {};
  if (::fstat(fd_, &opened) != 0) return errno;
  if (!SameFile(opened, info)) return kLookAgain;
  const int status = ::fcntl(fd_, F_GETFL);
  if (status == -1 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) == -1) return errno;
  route_ = Route::kDirect;
  return 0;
}

bool AtomicFile::MakeTemporary(mode_t mode) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(name_, attempt);
    // Made and listed for the signal handlers in one step: a signal between the two would leave it.
    Detail::SignalHold hold;
    fd_ = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      slot_ = Detail::AddLiveFile(folder_, temporary_.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void AtomicFile::DropTemporary() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  Detail::RemoveLiveEntry(slot_);
}

bool AtomicFile::Write(const char* data, std::size_t size) {
  if (!IsOpen() || Failed()) return false;
  if (const int error = WriteAll(fd_, data, size)) {
    Fail(error);
    return false;
  }
  return true;
}

std::FILE* AtomicFile::Stream() {
  if (stream_ || !IsOpen()) return stream_;
  // The stream has a descriptor of its own: the new file stays open for the commit.
  const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    Fail(errno);
    return nullptr;
  }
  stream_ = ::fdopen(copy, "wb");
  if (!stream_) {
    Fail(errno);
    ::close(copy);
    return nullptr;
  }
  std::setvbuf(stream_, nullptr, _IOFBF, kStreamBufferSize);
  return stream_;
}

bool AtomicFile::Close() {
  if (!opened_) {
    Fail(EBADF);
    return false;
  }
  if (finished_) return !Failed();
  finished_ = true;
  if (stream_) {
    // A write error the caller did not report still fails the file.
    if (std::ferror(stream_)) Fail(EIO);
    errno = 0;
    if (std::fclose(stream_) != 0) Fail(errno != 0 ? errno : EIO);
    stream_ = nullptr;
  }
  if (!Failed()) {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
      Fail(errno);
    } else if (route_ != Route::kCopy) {
      // The unnamed file of an in-place save is only copied from: the target is synced instead.
      if (S_ISREG(info.st_mode) && ::fsync(fd_) != 0) Fail(errno);
      identity_ = IdentityOf(fd_);
    }
  }
  if (!Failed()) return true;
  Discard();
  return false;
}

bool AtomicFile::Commit() {
  if (!Close()) return false;
  Detail::SignalHold hold;
  return Place(false);
}

bool AtomicFile::CommitKeepingEarlier() {
  if (!Close()) return false;
  Detail::SignalHold hold;
  return Place(true);
}

bool AtomicFile::Place(bool keepEarlier) {
  earlier_ = Earlier::kNone;
  bool placed = true;
  try {
    switch (route_) {
      case Route::kRename: placed = PlaceRenamed(keepEarlier); break;
      case Route::kCopy: placed = CopyIntoTarget(keepEarlier); break;
      case Route::kDirect:
        if (created_) earlier_ = Earlier::kAbsent;
        break;
      case Route::kNone: placed = false; break;
    }
  } catch (const std::bad_alloc&) {
    // Only a name for the earlier file is made here, before anything is moved.
    Fail(ENOMEM);
    placed = false;
  }
  if (!placed) {
    Fail(EIO);
    Discard();
    return false;
  }
  committed_ = true;
  if (earlier_ != Earlier::kExchanged) Detail::RemoveLiveEntry(slot_);
  if (!keepEarlier) ForgetEarlier();
  return true;
}

bool AtomicFile::PlaceRenamed(bool keepEarlier) {
  const char* from = temporary_.c_str();
  const char* to = name_.c_str();
  int result = -1;
  if (keepEarlier) {
    // The earlier file trades places with the new one and stays under the new file's name.
    result = ::renameat2(folder_, from, folder_, to, RENAME_EXCHANGE);
    if (result == 0) {
      earlier_ = Earlier::kExchanged;
    } else if (errno == ENOENT) {
      result = ::renameat2(folder_, from, folder_, to, RENAME_NOREPLACE);
      if (result == 0) earlier_ = Earlier::kAbsent;
    } else if (errno == EINVAL) {
      // This file system cannot swap two names: the earlier file gets a second name first.
      const std::string backup = TemporaryName(name_, 1000);
      if (::linkat(folder_, to, folder_, backup.c_str(), 0) == 0) {
        backup_ = backup;
        earlier_ = Earlier::kLinked;
      } else {
        earlier_ = Earlier::kLost;
        lostReason_ = errno;
      }
      result = ::renameat(folder_, from, folder_, to);
      if (result != 0 && earlier_ == Earlier::kLinked) {
        const int error = errno;
        ::unlinkat(folder_, backup_.c_str(), 0);
        backup_.clear();
        earlier_ = Earlier::kNone;
        errno = error;
      }
    }
  } else {
    result = ::renameat(folder_, from, folder_, to);
  }
  if (result != 0) {
    const int error = errno;
    if (error != EBUSY && error != EXDEV) {
      Fail(error);
      return false;
    }
    // The target cannot be renamed over (a bind-mounted file): it is written in place.
    earlier_ = Earlier::kNone;
    targetFd_ = OpenTargetForWriting(folder_, name_);
    if (targetFd_ < 0) {
      Fail(errno);
      return false;
    }
    if (!CopyIntoTarget(keepEarlier)) return false;
    ::unlinkat(folder_, from, 0);
    temporary_.clear();
    return true;
  }
  if (earlier_ != Earlier::kExchanged) temporary_.clear();
  // A rename changes the file's change time: the identity is taken of the file in its place.
  identity_ = IdentityOf(fd_);
  ::close(fd_);
  fd_ = -1;
  return true;
}

bool AtomicFile::CopyIntoTarget(bool keepEarlier) {
  // The earlier content is copied aside first, where the target can be read, so that a failed copy
  // can be undone. Where it cannot be set aside (no room for it), the target is not touched at all:
  // writing on without the copy would lose the earlier content with the first failed write.
  int backup = -1;
  int lost = 0;
  const int reader = OpenForReading(targetFd_);
  if (reader >= 0) {
    backup = MakeUnnamedFile(folder_);
    const int error = backup >= 0 ? CopyContent(reader, backup) : errno;
    ::close(reader);
    if (error != 0) {
      if (backup >= 0) ::close(backup);
      Fail(error);
      return false;
    }
  } else if (CannotBeRead(errno)) {
    lost = errno;
  } else {
    Fail(errno);
    return false;
  }
  if (const int error = ReplaceContent(fd_, targetFd_)) {
    if (backup >= 0) ReplaceContent(backup, targetFd_);
    if (backup >= 0) ::close(backup);
    Fail(error);
    return false;
  }
  identity_ = IdentityOf(targetFd_);
  if (keepEarlier) {
    backupFd_ = backup;
    earlier_ = backup >= 0 ? Earlier::kCopied : Earlier::kLost;
    lostReason_ = lost;
  } else if (backup >= 0) {
    ::close(backup);
  }
  return true;
}

bool AtomicFile::RestoreEarlier() {
  if (!committed_) return true;
  Detail::SignalHold hold;
  int error = 0;
  switch (earlier_) {
    case Earlier::kNone: break;
    case Earlier::kExchanged:
      if (::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_EXCHANGE) != 0) error = errno;
      break;
    case Earlier::kLinked:
      if (::renameat(folder_, backup_.c_str(), folder_, name_.c_str()) != 0) {
        error = errno;
      } else {
        backup_.clear();
      }
      break;
    case Earlier::kAbsent: {
      // Only the file this output made goes; one put there since stays.
      struct stat now {};
      if (::fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          static_cast<std::uint64_t>(now.st_dev) == identity_.device &&
          static_cast<std::uint64_t>(now.st_ino) == identity_.inode) {
        if (::unlinkat(folder_, name_.c_str(), 0) != 0) error = errno;
      }
      break;
    }
    case Earlier::kCopied: error = ReplaceContent(backupFd_, targetFd_); break;
    case Earlier::kLost: error = lostReason_ != 0 ? lostReason_ : EIO; break;
  }
  // What is left (the new file under the second name after the swap back) goes.
  ForgetEarlier();
  if (error != 0) Fail(error);
  return error == 0;
}

void AtomicFile::ForgetEarlier() {
  if (earlier_ == Earlier::kExchanged && !temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
  if (earlier_ == Earlier::kExchanged) temporary_.clear();
  if (!backup_.empty()) ::unlinkat(folder_, backup_.c_str(), 0);
  backup_.clear();
  if (backupFd_ >= 0) ::close(backupFd_);
  backupFd_ = -1;
  earlier_ = Earlier::kNone;
  Detail::RemoveLiveEntry(slot_);
  if (committed_) CloseDescriptors();
}

void AtomicFile::CloseDescriptors() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  for (int* fd : {&fd_, &targetFd_, &backupFd_, &folder_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  route_ = Route::kNone;
}

void AtomicFile::Discard() {
  if (committed_) ForgetEarlier();
  if (!committed_ && fd_ >= 0 && folder_ >= 0) {
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    // A target Open made goes again, when it is still that file.
    struct stat made {};
    struct stat now {};
    if (created_ && ::fstat(fd_, &made) == 0 && ::fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(made, now)) {
      ::unlinkat(folder_, name_.c_str(), 0);
    }
  }
  Detail::RemoveLiveEntry(slot_);
  temporary_.clear();
  CloseDescriptors();
  created_ = false;
  opened_ = false;
  finished_ = true;
  earlier_ = Earlier::kNone;
}

void AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

std::string AtomicFile::Error() const { return error_ != 0 ? ErrnoText(error_) : std::string(); }

bool CommitBoth(AtomicFile& first, AtomicFile& second) {
  const bool firstWritten = first.Close();
  const bool secondWritten = second.Close();
  if (!firstWritten || !secondWritten) {
    first.Discard();
    second.Discard();
    return false;
  }
  Detail::SignalHold hold;
  if (!first.CommitKeepingEarlier()) {
    second.Discard();
    return false;
  }
  if (!second.Commit()) {
    first.RestoreEarlier();
    first.Discard();
    return false;
  }
  first.ForgetEarlier();
  return true;
}

}  // namespace Tavrin::Platform
