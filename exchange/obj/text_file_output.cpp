#include "exchange/obj/text_file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Tavrin::ObjFormat {

bool TextFileOutput::Open(const std::string& path) {
  Close();
  buffer_.clear();
  failed_ = false;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  return fd_ >= 0;
}

bool TextFileOutput::Flush() {
  if (fd_ < 0 || failed_) {
    buffer_.clear();
    return !failed_;
  }
  const char* data = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  buffer_.clear();
  return !failed_;
}

bool TextFileOutput::Close() {
  if (fd_ < 0) return !failed_;
  Flush();
  if (::close(fd_) != 0 && errno != EINTR) failed_ = true;
  fd_ = -1;
  return !failed_;
}

}  // namespace Tavrin::ObjFormat
