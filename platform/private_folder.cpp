#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ending_signals.h"
#include "platform/write_path.h"

namespace Tavrin::Platform {
namespace {

constexpr int kNameAttempts = 100;

// Six letters and digits that no one can guess.
std::string RandomSuffix() {
  static constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  for (std::size_t filled = 0; filled < sizeof bytes;) {
    const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kCharacters[byte % (sizeof kCharacters - 1)];
  return suffix;
}

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int PrivateFolder::Make(const std::string& parent, const char* prefix) {
  if (IsMade()) return 0;
  WritePath where;
  if (const int error = where.ResolveFolder(parent.c_str(), false)) return error;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // Every text is ready before the folder exists: from the mkdirat on, nothing may throw until the
    // folder is this object's, else it would stay behind with nothing to remove it.
    std::string name = prefix + RandomSuffix();
    std::string path = parent;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    // Made and listed for the ending signals in one step: a signal in between would leave it.
    Detail::SignalHold hold;
    if (::mkdirat(where.Folder(), name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // What stands at the name now must be the folder just made: this user's, open to no one else.
    // Another user who owns the shared folder may have moved it aside and put something in its
    // place; that is refused rather than written into.
    const int folder = ::openat(where.Folder(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (folder < 0 || ::fstat(folder, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
      if (folder >= 0) ::close(folder);
      return EPERM;
    }
    parent_ = where.ReleaseFolder();
    folder_ = folder;
    name_ = std::move(name);
    path_ = std::move(path);
    slot_ = Detail::AddLiveFolder(parent_, name_.c_str(), folder_);
    return 0;
  }
  return EEXIST;
}

void PrivateFolder::Remove() {
  if (!IsMade()) return;
  {
    // The entry goes off the list and the folder goes in one step: a signal in between would find
    // neither or both.
    Detail::SignalHold hold;
    Detail::RemoveFolderAndFiles(parent_, name_.c_str(), folder_);
    Detail::RemoveLiveEntry(slot_);
  }
  Close();
}

bool PrivateFolder::RemoveIfEmpty() {
  if (!IsMade()) return false;
  struct stat made {};
  struct stat now {};
  const bool removed = ::fstat(folder_, &made) == 0 &&
                       ::fstatat(parent_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(made, now) &&
                       ::unlinkat(parent_, name_.c_str(), AT_REMOVEDIR) == 0;
  if (removed) Close();
  return removed;
}

void PrivateFolder::Close() {
  Detail::RemoveLiveEntry(slot_);
  for (int* fd : {&folder_, &parent_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  name_.clear();
}

}  // namespace Tavrin::Platform
