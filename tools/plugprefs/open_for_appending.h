#pragma once
// OpenForAppending: how plugprefs opens its MEL file. The path is walked one name at a time through
// descriptors, each name opened in the folder already held, so that what was checked is what gets
// opened: no folder of the path can be swapped for a link in between.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace Tavrin::Plugprefs {

// What the open came to: a descriptor, or one of the three reasons why there is none.
struct AppendTarget {
  int fd = -1;              // a regular file open for writing with O_APPEND; the caller closes it
  off_t lengthAtOpen = 0;   // its length when it was opened
  std::string refusedLink;  // a link that the rule below does not follow, named as reached
  bool notRegular = false;  // the path names a folder, a FIFO, a device, ...
  int error = 0;            // else the errno value that says why the file cannot be opened
};

// Called after the walk has entered a folder and before it opens `name` there (".." included). The
// final name is opened twice, looked at and then opened for appending, with a call before each.
// Only tests pass one: they swap names in between.
using BeforeEachName = std::function<void(std::string_view name)>;

// Opens `path` for appending, as open(path, O_WRONLY | O_APPEND | O_CREAT, 0666) would, under the
// link rule below.
//
// Behavior and limitations:
// - Links are followed as the kernel's protected_symlinks rule allows, whatever the machine's
//   setting: a link in a sticky folder that others may write is followed only when it belongs to
//   the user or to the folder's owner. Every link on the way counts, those naming folders included.
//   A refused link is named as reached: the folders before it with their links already followed.
// - A link's text is read from the link whose owner was checked, never again by name.
// - At most 40 links are followed, then ELOOP. A path of PATH_MAX bytes or more answers
//   ENAMETOOLONG, as an open would.
// - Only a regular file or a new one is opened: a folder ("/", ".", a final '/', a link to a
//   folder), a FIFO or a device is refused without being opened, so that no FIFO is waited on. A
//   final '/' after a file answers ENOTDIR, after a name that does not exist EISDIR.
// - A name that does not exist at the end of the path is created (0666 less the umask), a dangling
//   link's target included. A link put at the final name between its look and its open is judged
//   by the rule in a new walk.
AppendTarget OpenForAppending(const std::string& path, const BeforeEachName& beforeEachName = {});

}  // namespace Tavrin::Plugprefs
