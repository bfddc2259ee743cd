#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace Tavrin::Platform {

bool CanOpenRegularFileForReading(const std::string& utf8Path) {
  if (utf8Path.empty()) return false;
  // Opening a device node can have effects of its own (a terminal, a tape): look at the type first.
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The path may have been replaced since: O_NONBLOCK keeps a FIFO from blocking the open, O_NOCTTY
  // keeps a terminal from becoming ours, and the type is checked again on what was opened.
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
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
