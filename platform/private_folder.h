#pragma once
// PrivateFolder: a folder of one run's own in a folder that every user shares, such as the system's
// temporary folder, reached through its descriptor once made.

#include <string>

namespace Tavrin::Platform {

// Make creates the folder with mode 0700 under a name no one else holds, `prefix` and six random
// letters and digits, in the folder `parent` (walked as WritePath walks a path: a link in a sticky
// folder that others may write is followed only when it belongs to the user or to the folder's
// owner). From then on the folder is reached through Descriptor(): another user who renames it in
// the shared folder, and puts a link or a folder of their own in its place, redirects nothing.
//
// Behavior and limitations:
// - Until Keep, the ending signals (SIGINT, SIGTERM, SIGHUP) remove the folder and the files in it
//   before the program ends, and so does Remove. Keep leaves the folder for good; so does the
//   destructor, which only closes the descriptors.
// - Only the files directly in the folder are removed, and the folder itself only while its name
//   still names it: what another user put in the folder's place stays.
// - Path() is the text of the folder's name, for files that name what is written into it; it is
//   only as safe as the shared folder around it.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder() { Close(); }

  // 0, or the errno value that says why the folder could not be made (EEXIST after many names that
  // were all taken; EPERM when what was made is not the folder that was found afterwards). A folder
  // made before is kept.
  int Make(const std::string& parent, const char* prefix);
  bool IsMade() const { return folder_ >= 0; }
  // `parent` as given, with one '/' and the folder's name after it.
  const std::string& Path() const { return path_; }
  // The folder, open for reading; -1 when none was made.
  int Descriptor() const { return folder_; }

  // Leaves the folder as it stands; the ending signals no longer remove it.
  void Keep() { Close(); }
  // Removes the files in the folder and the folder; it is let go either way.
  void Remove();
  // Removes the folder when it is empty; keeps it otherwise. Answers whether it was removed.
  bool RemoveIfEmpty();

 private:
  void Close();

  int parent_ = -1;  // the shared folder (O_PATH)
  int folder_ = -1;
  int slot_ = -1;  // the ending signals' entry
  std::string name_;
  std::string path_;
};

}  // namespace Tavrin::Platform
