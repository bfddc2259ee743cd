#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace Tavrin::Platform {

FileIdentity IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec),
          static_cast<std::int64_t>(st.st_ctim.tv_sec), static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

int OpenRegularFileForReading(const std::string& utf8Path) {
  if (utf8Path.empty()) return -1;
  // Opening a device node can have effects of its own (a terminal, a tape): look at the type first.
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // The path may have been replaced since: O_NONBLOCK keeps a FIFO from blocking the open, O_NOCTTY
  // keeps a terminal from becoming ours, and the type is checked again on what was opened.
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool CanOpenRegularFileForReading(const std::string& utf8Path) {
  const int fd = OpenRegularFileForReading(utf8Path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool NameTheSameFile(const std::string& first, const std::string& second) {
  struct stat a {};
  struct stat b {};
  if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  std::error_code error;
  const std::filesystem::path x = std::filesystem::weakly_canonical(first, error);
  if (error) return false;
  const std::filesystem::path y = std::filesystem::weakly_canonical(second, error);
  return !error && x == y;
}

}  // namespace Tavrin::Platform
