#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errno_text.h"

namespace Tavrin::Platform {
namespace {

// Links followed before the target counts as a loop, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kStreamBufferSize = 1 << 20;

// The folder part of `path` including its final '/', empty for a bare name.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links from `path` to the name that is finally written. Answers 0 or an errno.
int ResolveTarget(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    // Anything but a link (or nothing at all) is the target; creating the new file tells why a
    // folder cannot be used.
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::string destination(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t length = ::readlink(target.c_str(), destination.data(), destination.size());
      if (length < 0) return errno;
      if (static_cast<std::size_t>(length) < destination.size()) {
        destination.resize(static_cast<std::size_t>(length));
        break;
      }
      destination.resize(destination.size() * 2);
    }
    target = destination.starts_with('/') ? destination : FolderOf(target) + destination;
  }
  return ELOOP;
}

// A name for the new file that no other writer picks: the process, the time and a counter.
std::string TemporaryName(const std::string& target, unsigned attempt) {
  static unsigned counter = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull) ^
                           attempt;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    suffix += kDigits[mix % 36];
    mix /= 36;
  }
  const std::size_t slash = target.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, nameStart) + "." + target.substr(nameStart) + "." + suffix + ".tmp";
}

}  // namespace

bool AtomicFile::Open(const std::string& path) {
  Discard();
  error_ = 0;
  closed_ = false;
  inPlace_ = false;
  if (path.empty()) {
    Fail(ENOENT);
    return false;
  }
  if (const int error = ResolveTarget(path, target_)) {
    Fail(error);
    return false;
  }

  struct stat existing;
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    inPlace_ = true;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) Fail(errno);
    return fd_ >= 0;
  }

  // 0666 lets the umask decide the mode of a new file, as a plain create would.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target_, attempt);
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      break;
    }
    if (errno != EEXIST) {
      Fail(errno);
      return false;
    }
  }
  if (fd_ < 0) {
    Fail(EEXIST);
    return false;
  }
  if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) {
    Fail(errno);
    Discard();
    return false;
  }
  return true;
}

bool AtomicFile::Write(const char* data, std::size_t size) {
  if (fd_ < 0 || Failed()) return false;
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Fail(written < 0 ? errno : EIO);
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::FILE* AtomicFile::Stream() {
  if (stream_ || fd_ < 0) return stream_;
  stream_ = ::fdopen(fd_, "wb");
  if (!stream_) {
    Fail(errno);
    return nullptr;
  }
  fd_ = -1;  // the stream owns the descriptor now
  std::setvbuf(stream_, nullptr, _IOFBF, kStreamBufferSize);
  return stream_;
}

bool AtomicFile::CloseDescriptor() {
  if (stream_) {
    // A write error the caller did not report still fails the file.
    if (std::ferror(stream_)) Fail(EIO);
    errno = 0;
    if (std::fclose(stream_) != 0) Fail(errno != 0 ? errno : EIO);
    stream_ = nullptr;
  } else if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) Fail(errno);
    fd_ = -1;
  }
  return !Failed();
}

bool AtomicFile::Close() {
  if (closed_) return !Failed();
  closed_ = true;
  if (CloseDescriptor()) return true;
  Discard();
  return false;
}

bool AtomicFile::Commit() {
  if (!Close()) return false;
  if (temporary_.empty()) return !Failed();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    Discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void AtomicFile::Discard() {
  if (stream_) std::fclose(stream_);
  if (fd_ >= 0) ::close(fd_);
  stream_ = nullptr;
  fd_ = -1;
  closed_ = true;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

std::string AtomicFile::Error() const { return error_ != 0 ? ErrnoText(error_) : std::string(); }

}  // namespace Tavrin::Platform
