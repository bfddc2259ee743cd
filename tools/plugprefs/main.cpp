// plugprefs <MEL file> <plug-in name>: appends to the MEL file the command that makes Maya load the
// named Python plug-in automatically:
//   evalDeferred("autoLoadPlugin(\"\", \"NAME.py\", \"NAME\")");
// on a line of its own, with no line break after it.
//
// Exit codes: 0 when the command was appended; -1 (255) when an argument is missing, nothing is
// opened then; 1 when the path is empty, names something other than a regular file (a folder, a
// FIFO, a device), or the file cannot be opened or written, with one line on stderr that says why.
// A path that names nothing yet makes a new file. A write that fails part way is cut off again: the
// file keeps its former length.
//
// Links are followed as the kernel's protected_symlinks rule allows, whatever the machine's setting:
// a link in a sticky folder that others may write is followed only when it belongs to the user or
// to the folder's owner. Anyone can plant a link in /tmp; appending through it would write wherever
// its maker chose, with the user's rights.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// Links followed before a path counts as a loop, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;

// The contents of a MEL string literal that reads back as `text`.
std::string EscapeForMelString(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '"': escaped += "\\\""; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

// Where a path leads once its links are followed, or why it is not followed.
struct Resolved {
  std::string path;         // the path with every link replaced; what is finally opened
  int error = 0;            // errno of a link that cannot be read, or ELOOP
  std::string refusedLink;  // a link the protected_symlinks rule does not follow (as reached)
};

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder.back() == '/' ? folder + std::string(name) : folder + '/' + std::string(name);
}

void PushFront(std::deque<std::string>& pending, std::string_view path) {
  std::deque<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

// The kernel's protected_symlinks rule for the link `link` in `folder`: outside a sticky folder
// that others may write, every link is followed; inside one, only the user's own links and the
// folder owner's.
bool MayFollow(const struct stat& link, const std::string& folder) {
  struct stat holder {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &holder) != 0) return false;
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

// Follows the links of `path` component by component, as the kernel's own walk does, checking each
// link against the rule above. A component that does not exist ends the walk: the rest is left to
// the open, which reports it.
Resolved Resolve(const std::string& path) {
  Resolved result;
  std::string& resolved = result.path;
  if (path.front() == '/') resolved = "/";
  std::deque<std::string> pending;
  PushFront(pending, path);
  int hops = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == ".") continue;
    const std::string candidate = Join(resolved, name);
    struct stat info {};
    if (name != ".." && ::lstat(candidate.c_str(), &info) != 0) {
      // Missing or out of reach: the open says which.
      resolved = candidate;
      for (const std::string& rest : pending) resolved = Join(resolved, rest);
      break;
    }
    if (name == ".." || !S_ISLNK(info.st_mode)) {
      resolved = candidate;
      continue;
    }
    // A link: `resolved` is still the folder that holds it.
    if (!MayFollow(info, resolved)) {
      result.refusedLink = candidate;
      return result;
    }
    if (++hops > kMaxLinkHops) {
      result.error = ELOOP;
      return result;
    }
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size());
      if (length < 0) {
        result.error = errno;
        return result;
      }
      if (static_cast<std::size_t>(length) < target.size()) {
        target.resize(static_cast<std::size_t>(length));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.starts_with('/')) resolved = "/";
    PushFront(pending, target);
  }
  // "file.mel/" names a folder: the slash stays, so that a file there is refused as the kernel would.
  if (path.back() == '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
  if (resolved.empty()) resolved = ".";
  return result;
}

int CannotOpen(const char* path, const std::string& reason) {
  std::cerr << "plugprefs: cannot open " << path << " for appending: " << reason << "\n";
  return 1;
}

int NotRegular(const char* path) {
  std::cerr << "plugprefs: cannot append to " << path << ": not a regular file\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return -1;
  const char* melPath = argv[1];
  // The name stands in a string literal of the autoLoadPlugin call, and that whole call stands in the
  // string literal that evalDeferred runs: two levels, so it is escaped twice.
  const std::string name = EscapeForMelString(EscapeForMelString(argv[2]));

  if (*melPath == '\0') {
    std::cerr << "plugprefs: cannot open the MEL file for appending: its path is empty\n";
    return 1;
  }
  const Resolved resolved = Resolve(melPath);
  if (!resolved.refusedLink.empty()) {
    return CannotOpen(melPath, "the link " + resolved.refusedLink +
                                   " belongs to another user in a shared sticky folder and is not followed");
  }
  if (resolved.error != 0) return CannotOpen(melPath, std::strerror(resolved.error));

  // Only a regular file or a new one is opened: opening a FIFO for writing waits for a reader, and a
  // device is no preferences file. The check after the open catches a swap in between.
  struct stat info {};
  if (::stat(resolved.path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return NotRegular(melPath);
  } else if (errno != ENOENT) {
    return CannotOpen(melPath, std::strerror(errno));
  }
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(resolved.path.c_str(), flags, 0666);
  if (fd < 0) return CannotOpen(melPath, std::strerror(errno));
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return NotRegular(melPath);
  }

  // A failed append (a full disk, say) is taken back, so that no half command is left in the file.
  const off_t lengthBefore = info.st_size;
  const std::string command =
      "\nevalDeferred(\"autoLoadPlugin(\\\"\\\", \\\"" + name + ".py\\\", \\\"" + name + "\\\")\");";
  int error = 0;
  for (std::size_t done = 0; done < command.size();) {
    const ssize_t written = ::write(fd, command.data() + done, command.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  if (error != 0) {
    // The write failure is what gets reported, not a failure to take it back.
    [[maybe_unused]] const int truncated = ::ftruncate(fd, lengthBefore);
    ::close(fd);
  } else if (::close(fd) != 0 && errno != EINTR) {
    error = errno;
  }
  if (error != 0) {
    std::cerr << "plugprefs: cannot write to " << melPath << ": " << std::strerror(error) << "\n";
    return 1;
  }
  return 0;
}
