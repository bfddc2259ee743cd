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
// its maker chose, with the user's rights. The path is walked one name at a time through descriptors
// (open_for_appending.h), so that no folder of it can be swapped for a link after it was checked.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "tools/plugprefs/open_for_appending.h"

namespace {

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
  const Tavrin::Plugprefs::AppendTarget target = Tavrin::Plugprefs::OpenForAppending(melPath);
  if (!target.refusedLink.empty()) {
    return CannotOpen(melPath, "the link " + target.refusedLink +
                                   " belongs to another user in a shared sticky folder and is not followed");
  }
  if (target.notRegular) return NotRegular(melPath);
  if (target.fd < 0) return CannotOpen(melPath, std::strerror(target.error));
  const int fd = target.fd;

  // A failed append (a full disk, say) is taken back, so that no half command is left in the file.
  const off_t lengthBefore = target.lengthAtOpen;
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
