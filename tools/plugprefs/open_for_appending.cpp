#include "tools/plugprefs/open_for_appending.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace Tavrin::Plugprefs {
namespace {

// Links followed before a path counts as a loop, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// Walks made when the final name keeps turning into a link between its look and its open.
constexpr int kMaxWalks = 3;

// A descriptor that closes with its holder.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

Descriptor OpenFolderPath(const char* folder) { return Descriptor(::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC)); }

std::string Join(const std::string& folder, std::string_view name) {
  std::string joined = folder;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  return joined.append(name);
}

// Puts the names of `text` before the names still to walk; `pending` holds them last first.
void PutBefore(std::vector<std::string>& pending, std::string_view text) {
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t slash = text.rfind('/', end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (start < end) pending.emplace_back(text.substr(start, end - start));
    if (start == 0) break;
    end = slash;
  }
}

// The kernel's protected_symlinks rule for a link of `linkOwner` in the folder `holder`: outside a
// sticky folder that others may write, every link is followed; inside one, only the user's own
// links and the folder owner's.
bool MayFollow(uid_t linkOwner, const struct stat& holder) {
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  return !shared || linkOwner == ::geteuid() || linkOwner == holder.st_uid;
}

// Where a walk of the whole path ended.
struct WalkEnd {
  Descriptor folder;        // O_PATH; holds `name`
  std::string name;         // the final name; empty when the path names `folder` itself
  bool exists = false;      // whether `name` stands in `folder` yet
  struct stat info {};      // what stands there when it exists: never a link
  std::string refusedLink;  // as AppendTarget's
  int error = 0;            // errno value when the walk stopped short
};

// Reads the text of the link `link` (an O_PATH descriptor of the link itself): the text of the
// link whose owner was checked, whatever its name holds by now. Answers 0 or an errno value.
int ReadLinkText(const Descriptor& link, std::string& text) {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlinkat(link.Get(), "", buffer, sizeof buffer);
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) == sizeof buffer) return ENAMETOOLONG;
  // No link holds an empty text; a name that leads nowhere is what the kernel makes of one.
  if (length == 0) return ENOENT;
  text.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

// Walks `path` from the current folder (or "/") one name at a time: each name is opened without
// following it in the folder already held, a folder is entered by that descriptor, and a link is
// checked and read through its own descriptor before its text takes its place.
WalkEnd WalkPath(const std::string& path, const BeforeEachName& beforeEachName) {
  WalkEnd end;
  const bool absolute = path.front() == '/';
  end.folder = OpenFolderPath(absolute ? "/" : ".");
  if (!end.folder.IsOpen()) {
    end.error = errno;
    return end;
  }
  // The folder held, spelled as reached: for naming a refused link.
  std::string reached = absolute ? "/" : "";
  std::vector<std::string> pending;
  PutBefore(pending, path);
  // A final '/' asks for a folder; so does one at the end of a link's text spliced in at the end.
  bool folderWanted = path.back() == '/';
  int hops = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    if (name == ".") continue;
    const bool last = pending.empty();
    if (beforeEachName) beforeEachName(name);
    if (name == "..") {
      Descriptor parent(::openat(end.folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!parent.IsOpen()) {
        end.error = errno;
        return end;
      }
      end.folder = std::move(parent);
      reached = Join(reached, name);
      continue;
    }

    Descriptor entry(::openat(end.folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.IsOpen()) {
      if (errno == ENOENT && last) {
        // A new file, which a final '/' cannot name.
        end.error = folderWanted ? EISDIR : 0;
        end.name = name;
        return end;
      }
      end.error = errno;
      return end;
    }
    struct stat info {};
    if (::fstat(entry.Get(), &info) != 0) {
      end.error = errno;
      return end;
    }
    if (S_ISDIR(info.st_mode)) {
      end.folder = std::move(entry);
      reached = Join(reached, name);
      continue;
    }
    if (!S_ISLNK(info.st_mode)) {
      end.error = last && !folderWanted ? 0 : ENOTDIR;
      end.name = name;
      end.exists = true;
      end.info = info;
      return end;
    }

    struct stat holder {};
    if (::fstat(end.folder.Get(), &holder) != 0) {
      end.error = errno;
      return end;
    }
    if (!MayFollow(info.st_uid, holder)) {
      end.refusedLink = Join(reached, name);
      return end;
    }
    std::string text;
    if (++hops > kMaxLinkHops) {
      end.error = ELOOP;
    } else {
      end.error = ReadLinkText(entry, text);
    }
    if (end.error != 0) return end;
    if (last && text.back() == '/') folderWanted = true;
    if (text.front() == '/') {
      end.folder = OpenFolderPath("/");
      if (!end.folder.IsOpen()) {
        end.error = errno;
        return end;
      }
      reached.assign(1, '/');  // not `= "/"`, which g++ 12 at -O3 takes for an overlapping copy
    }
    PutBefore(pending, text);
  }
  // Every name walked: the path names the folder last entered.
  return end;
}

}  // namespace

AppendTarget OpenForAppending(const std::string& path, const BeforeEachName& beforeEachName) {
  AppendTarget target;
  if (path.empty()) {
    target.error = ENOENT;
    return target;
  }
  if (path.size() >= PATH_MAX) {
    target.error = ENAMETOOLONG;
    return target;
  }
  for (int walk = 0; walk < kMaxWalks; ++walk) {
    WalkEnd end = WalkPath(path, beforeEachName);
    if (!end.refusedLink.empty()) {
      target.refusedLink = std::move(end.refusedLink);
      return target;
    }
    if (end.error != 0) {
      target.error = end.error;
      return target;
    }
    // Opening a FIFO for writing would wait for a reader, and a device is no preferences file.
    if (end.name.empty() || (end.exists && !S_ISREG(end.info.st_mode))) {
      target.notRegular = true;
      return target;
    }
    if (beforeEachName) beforeEachName(end.name);
    // O_NOFOLLOW: the name was no link when it was looked at; if it is one now, the open fails (ELOOP,
    // or EACCES for a stranger's link in a sticky folder on newer kernels) and a new walk judges it.
    // O_NONBLOCK: a FIFO put there in between is not waited on either; the check below refuses it.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Descriptor file(::openat(end.folder.Get(), end.name.c_str(), flags, 0666));
    if (!file.IsOpen()) {
      target.error = errno;
      struct stat now {};
      if (target.error == ELOOP || (::fstatat(end.folder.Get(), end.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                                    S_ISLNK(now.st_mode))) {
        continue;
      }
      return target;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      target.notRegular = true;
      return target;
    }
    target.fd = file.Release();
    target.lengthAtOpen = info.st_size;
    return target;
  }
  target.error = ELOOP;
  return target;
}

}  // namespace Tavrin::Plugprefs
