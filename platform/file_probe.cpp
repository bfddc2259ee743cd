#include "platform/file_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavrin::Platform {

bool CanOpenRegularFileForReading(const std::string& utf8Path) {
  if (utf8Path.empty()) return false;
  // O_NONBLOCK keeps a FIFO without a writer from blocking the open.
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

}  // namespace Tavrin::Platform
