#pragma once
// What SIGINT, SIGTERM and SIGHUP remove before they end the program: the new files of outputs on
// their way, and folders of this run whose files nothing names yet.

#include <cstddef>

namespace Tavrin::Platform::Detail {

// Lists the new file `name` in `folder` (a descriptor its owner keeps open while it is listed) for
// removal by an ending signal. Answers the entry, or -1 when all 64 entries are taken or the name
// is too long. The first call installs the handlers, for each signal whose disposition is the
// default: a program that handles or ignores a signal itself keeps its choice.
int AddLiveFile(int folder, const char* name);
// Lists the folder `name` in `parent`, open for reading as `folder`: an ending signal removes the
// entries in it, then the folder itself while `name` still names it. As AddLiveFile otherwise.
int AddLiveFolder(int parent, const char* name, int folder);
// Takes the entry off the list (what it names stays) and sets `slot` to -1; -1 is ignored.
void RemoveLiveEntry(int& slot);

// Removes the entries of the folder open for reading as `folder` (not those of its subfolders), then
// the folder `name` in `parent` when that is still the same folder. Allocates nothing and makes only
// system calls that a signal handler may make. Answers 0 or the errno value of the first failure.
int RemoveFolderAndFiles(int parent, const char* name, int folder);

// Holds the ending signals back while in scope, on any thread: a signal that comes meanwhile ends
// the program once the outermost hold ends, never between the steps a hold covers.
class SignalHold {
 public:
  SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
  ~SignalHold();
};

}  // namespace Tavrin::Platform::Detail
