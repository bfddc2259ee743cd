#pragma once

#include <cstdint>
#include <string>

namespace Tavrin::Platform {

// What tells a file this process wrote from another put at its path since: device and inode, with
// size, modification time and change time for one written again in place. The change time is the
// one no user can set back: a write that restores size and modification time still moves it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;  // -1: unknown
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;

  bool IsKnown() const { return size >= 0; }
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the open file `fd`; unknown when it cannot be looked at.
FileIdentity IdentityOf(int fd);

// Opens `utf8Path` for reading when it names a regular file, with the checks of
// CanOpenRegularFileForReading; the descriptor (blocking, close-on-exec), or -1.
int OpenRegularFileForReading(const std::string& utf8Path);

// True when `utf8Path` names a regular file (directly or through symbolic links) that can be opened
// for reading. The type is checked before anything is opened, so folders, FIFOs, sockets and device
// nodes answer false without being opened.
bool CanOpenRegularFileForReading(const std::string& utf8Path);

// True when the UTF-8 paths name one file: one device and inode (through symbolic links and hard
// links), or, where either cannot be looked at, one path once made absolute with its links followed.
bool NameTheSameFile(const std::string& first, const std::string& second);

}  // namespace Tavrin::Platform
