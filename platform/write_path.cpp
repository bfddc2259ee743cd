#include "platform/write_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace Tavrin::Platform {
namespace {

// Links followed before the path counts as a loop, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// Folders made at one name that another program removed again before they could be entered.
constexpr int kMaxMakeRetries = 8;
// Room for the rest of the walk: the path and the link texts spliced in front of its rest.
constexpr std::size_t kWorkSize = 8192;

void CloseKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

}  // namespace

bool MayFollowLink(const struct stat& folder, uid_t linkOwner) {
  if (linkOwner == ::geteuid()) return true;
  if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return linkOwner == folder.st_uid;
}

void WritePath::Reset() {
  if (folder_ >= 0) CloseKeepingErrno(folder_);
  folder_ = -1;
  name_[0] = '\0';
  exists_ = false;
  throughLink_ = false;
  info_ = {};
}

int WritePath::ReleaseFolder() {
  const int folder = folder_;
  folder_ = -1;
  return folder;
}

int WritePath::Resolve(const char* path) { return Walk(path, Goal::kFile); }

int WritePath::ResolveFolder(const char* path, bool create) {
  return Walk(path, create ? Goal::kMadeFolder : Goal::kFolder);
}

int WritePath::Walk(const char* path, Goal goal) {
  Reset();
  if (path == nullptr || *path == '\0') return ENOENT;
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return ENAMETOOLONG;

  // The rest of the walk sits at the end of `work`, from `start` on.
  char work[kWorkSize];
  std::size_t start = kWorkSize - length;
  std::memcpy(work + start, path, length);
  int folder = ::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  int links = 0;
  int retries = 0;  // makes of the current name that found nothing there afterwards
  int error = 0;
  for (;;) {
    while (start < kWorkSize && work[start] == '/') ++start;
    // Nothing after the last folder entered: the path names that folder.
    if (start == kWorkSize) {
      if (goal == Goal::kFile) {
        error = EISDIR;
        break;
      }
      if (::fstat(folder, &info_) != 0) {
        error = errno;
        break;
      }
      folder_ = folder;
      exists_ = true;
      return 0;
    }
    const std::size_t nameStart = start;
    std::size_t end = start;
    while (end < kWorkSize && work[end] != '/') ++end;
    std::size_t after = end;
    while (after < kWorkSize && work[after] == '/') ++after;
    const bool last = after == kWorkSize && end == kWorkSize;  // a final '/' asks for a folder
    const std::size_t nameLength = end - start;
    if (nameLength > NAME_MAX) {
      error = ENAMETOOLONG;
      break;
    }
    char name[NAME_MAX + 1];
    std::memcpy(name, work + start, nameLength);
    name[nameLength] = '\0';
    start = end;

    if (std::strcmp(name, ".") == 0) continue;
    if (std::strcmp(name, "..") == 0) {
      const int parent = ::openat(folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (parent < 0) {
        error = errno;
        break;
      }
      ::close(folder);
      folder = parent;
      continue;
    }

    // The entry itself, never what it points to: its owner and its text are read from this one.
    const int entry = ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0) {
      if (errno == ENOENT && last && goal == Goal::kFile) {
        folder_ = folder;
        std::memcpy(name_, name, nameLength + 1);
        return 0;
      }
      // A missing folder is made and then looked at as any other entry: what stands there once it
      // is made (another run's folder, a link put there meanwhile) is what the walk goes on with.
      if (errno == ENOENT && goal == Goal::kMadeFolder && retries < kMaxMakeRetries) {
        ++retries;
        if (::mkdirat(folder, name, 0777) == 0 || errno == EEXIST) {
          start = nameStart;
          continue;
        }
      }
      error = errno;
      break;
    }
    retries = 0;
    struct stat info;
    if (::fstat(entry, &info) != 0) {
      error = errno;
      ::close(entry);
      break;
    }
    if (S_ISLNK(info.st_mode)) {
      struct stat folderInfo;
      char text[PATH_MAX];
      ssize_t textLength = -1;
      if (++links > kMaxLinks) {
        error = ELOOP;
      } else if (::fstat(folder, &folderInfo) != 0) {
        error = errno;
      } else if (!MayFollowLink(folderInfo, info.st_uid)) {
        error = EACCES;
      } else if ((textLength = ::readlinkat(entry, "", text, sizeof text)) < 0) {
        error = errno;
      } else if (textLength == 0) {
        error = ENOENT;
      } else if (static_cast<std::size_t>(textLength) >= sizeof text || static_cast<std::size_t>(textLength) > start) {
        error = ENAMETOOLONG;
      }
      ::close(entry);
      if (error != 0) break;
      if (last) throughLink_ = true;
      // The link's text takes the link's place; the rest still starts with '/' or is empty.
      start -= static_cast<std::size_t>(textLength);
      std::memcpy(work + start, text, static_cast<std::size_t>(textLength));
      if (text[0] == '/') {
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) {
          error = errno;
          break;
        }
        ::close(folder);
        folder = root;
      }
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      ::close(folder);
      folder = entry;
      continue;
    }
    ::close(entry);
    if (!last || goal != Goal::kFile) {
      error = ENOTDIR;
      break;
    }
    folder_ = folder;
    std::memcpy(name_, name, nameLength + 1);
    exists_ = true;
    info_ = info;
    return 0;
  }
  ::close(folder);
  return error;
}

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

bool RewriteFile(const char* path, std::string_view text) {
  const int fd = OpenForWriting(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text.data(), text.size()) == 0;
  return ::close(fd) == 0 && written;
}

int OpenForWriting(const char* path, int flags, mode_t mode) {
  // A link put at the final name after it was looked at makes the open fail with ELOOP (O_NOFOLLOW):
  // the path is then looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    WritePath target;
    if (const int error = target.Resolve(path)) {
      errno = error;
      return -1;
    }
    const int fd = ::openat(target.Folder(), target.Name(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
      if (errno == ELOOP) continue;
      return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
      const int status = ::fcntl(fd, F_GETFL);
      if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        CloseKeepingErrno(fd);
        return -1;
      }
    }
    return fd;
  }
  errno = ELOOP;
  return -1;
}

}  // namespace Tavrin::Platform
