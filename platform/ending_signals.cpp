#include "platform/ending_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace Tavrin::Platform::Detail {
namespace {

// Fixed storage the handler reads without allocating or locking. An entry is live while its version
// is odd; the handler uses an entry only when its version did not change while it copied it.
struct LiveEntry {
  std::atomic<bool> claimed{false};
  std::atomic<unsigned> version{0};
  int parent = -1;  // the folder that holds `name`
  int folder = -1;  // a listed folder's own descriptor; -1 for a file
  char name[NAME_MAX + 1] = {};
};

constexpr int kLiveEntries = 64;
LiveEntry g_liveEntries[kLiveEntries];
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While above zero a hold is in force: an ending signal is noted and acted on when it ends.
std::atomic<int> g_holdDepth{0};
std::atomic<int> g_heldSignal{0};

void RemoveLiveEntries() {
  for (LiveEntry& entry : g_liveEntries) {
    const unsigned version = entry.version.load();
    if (version % 2 == 0) continue;
    const int parent = entry.parent;
    const int folder = entry.folder;
    char name[NAME_MAX + 1];
    std::memcpy(name, entry.name, sizeof name);
    name[NAME_MAX] = '\0';
    if (entry.version.load() != version) continue;
    if (folder >= 0) {
      RemoveFolderAndFiles(parent, name, folder);
    } else {
      ::unlinkat(parent, name, 0);
    }
  }
}

// Removes what is listed, then ends the process by `signal` as its default action would.
void EndBySignal(int signal) {
  RemoveLiveEntries();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

extern "C" void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  if (g_holdDepth.load() > 0) {
    g_heldSignal.store(signal);
  } else {
    EndBySignal(signal);
  }
  errno = savedErrno;
}

void InstallSignalHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int signal : kEndingSignals) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0) continue;
      if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = OnEndingSignal;
      action.sa_flags = SA_RESTART;
      sigemptyset(&action.sa_mask);
      for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

int AddLiveEntry(int parent, const char* name, int folder) {
  InstallSignalHandlers();
  const std::size_t length = std::strlen(name);
  if (length > NAME_MAX) return -1;
  for (int slot = 0; slot < kLiveEntries; ++slot) {
    LiveEntry& entry = g_liveEntries[slot];
    if (entry.claimed.exchange(true)) continue;
    entry.parent = parent;
    entry.folder = folder;
    std::memcpy(entry.name, name, length + 1);
    entry.version.fetch_add(1);
    return slot;
  }
  return -1;
}

}  // namespace

int AddLiveFile(int folder, const char* name) { return AddLiveEntry(folder, name, -1); }

int AddLiveFolder(int parent, const char* name, int folder) { return AddLiveEntry(parent, name, folder); }

void RemoveLiveEntry(int& slot) {
  if (slot < 0) return;
  LiveEntry& entry = g_liveEntries[slot];
  entry.version.fetch_add(1);
  entry.claimed.store(false);
  slot = -1;
}

int RemoveFolderAndFiles(int parent, const char* name, int folder) {
  int error = 0;
  // Removing entries while the folder is read may hide others from the same reading: the folder is
  // read again from its start until a reading removes nothing.
  for (bool removed = true; removed;) {
    removed = false;
    if (::lseek(folder, 0, SEEK_SET) != 0) return errno;
    alignas(struct dirent64) char buffer[4096];
    for (;;) {
      const ssize_t got = ::getdents64(folder, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno;
      if (got == 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) continue;
        if (::unlinkat(folder, entryName, 0) == 0) {
          removed = true;
        } else if (error == 0) {
          error = errno;
        }
      }
    }
  }
  struct stat made {};
  struct stat now {};
  if (::fstat(folder, &made) == 0 && ::fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      made.st_dev == now.st_dev && made.st_ino == now.st_ino && ::unlinkat(parent, name, AT_REMOVEDIR) != 0 &&
      error == 0) {
    error = errno;
  }
  return error;
}

SignalHold::SignalHold() { g_holdDepth.fetch_add(1); }

SignalHold::~SignalHold() {
  if (g_holdDepth.fetch_sub(1) != 1) return;
  if (const int signal = g_heldSignal.exchange(0)) EndBySignal(signal);
}

}  // namespace Tavrin::Platform::Detail
