#pragma once
// CTavrinSketchUpReader: reads a SketchUp model through the SketchUp reader component into a new
// document.

#include <cstddef>
#include <memory>

#include "model/core/forward.h"
#include "exchange/reader.h"
#include "model/core/string.h"

namespace Tavrin {
namespace Platform {
class PrivateFolder;
}

struct CTavrinSketchUpReaderData;

// The component (libSketchUpReader.so) is bound on the first Read of the process and never unloaded;
// its application object is kept for the rest of the process.
//
// Behavior and limitations:
// - Read answers a new document (registered, made current, living until the process ends) or null.
//   On null, "error_log.txt" in the current folder has been rewritten with the reason: one of the
//   fixed reader messages ("input File (.skp) couldn't be found", "Could not load SketchUp Reader,
//   can't find dll", "Could not find the SKP Application!"), written without a line end, or one line
//   naming the component interface, operation and HRESULT of a failed component call, or one line
//   saying that the temporary folder cannot be made and why, or that memory ran out. A log that is a
//   link is followed only as Platform::OpenForWriting allows (not one planted in a shared folder).
// - A failed component call or running out of memory during the walk leaves the new document partly
//   built in the registry.
// - Texture images are written by the component into the temporary folder; the materials name them
//   there. Without SetTemporaryFolder or SetTemporaryFolderFromEnvironment the names carry no folder;
//   a folder that cannot be made, or an environment variable naming it that is not valid UTF-8, fails
//   every Read before the model is opened.
// - One import at a time, on one thread: the component binding and the walk's scratch state are
//   process-wide.
class CTavrinSketchUpReader : public CTavrinReader {
 public:
  CTavrinSketchUpReader();
  ~CTavrinSketchUpReader();

  // The folder for texture images: MakeFolderPath(folder); when that is empty, Read fails saying why.
  // The folder is held from here on: the images go into the folder found now, whatever its path
  // names when they are written.
  void SetTemporaryFolder(CTavrinString folder);
  // The folder for texture images as the environment asks. TAVRIN_TEMP_DIR when set (even empty), as
  // SetTemporaryFolder. Otherwise each Read makes a new folder of its own, "skpconvert-" and six
  // random characters, with mode 0700 in the system temporary folder (TMPDIR, else /tmp): that folder
  // is shared by every user, so no fixed name in it is safe from another user's or another run's
  // files (Platform::PrivateFolder). A successful Read leaves its folder, which the materials name;
  // a failed one removes it with what it holds. A variable that is not valid UTF-8 fails every Read
  // saying so: the materials, and the files that name them, could only name another folder than the
  // one asked for.
  void SetTemporaryFolderFromEnvironment();
  CTavrinDocument* Read(CTavrinString path) override;
  // The private folder that the last Read made and left (null when it made none, or it stayed
  // empty), for the caller to Keep once files name its images or Remove when none will; until then
  // the ending signals remove it. Left with the reader, it stays.
  std::unique_ptr<Platform::PrivateFolder> TakePrivateFolder();

  // TAVRIN_TEMP_DIR as it stands when set (even empty); otherwise the system temporary folder
  // (TMPDIR, else /tmp) with one trailing '/'. Bytes that are not valid UTF-8 become U+FFFD.
  static CTavrinString TempFolderPath();
  // Creates `folder` with its missing parents (empty: the current folder) and answers its absolute,
  // cleaned path with one trailing '/'; empty when the folder does not exist afterwards or is reached
  // through a link that the rule for shared folders does not follow (Platform::WritePath).
  static CTavrinString MakeFolderPath(CTavrinString folder);
  // About how much heap the conversion of the model at `path` takes at its peak (the import and the
  // export of what it imports), from the size of the file: the hint for
  // Platform::PutHeapOnHugePages. 0 when `path` names no regular file.
  static std::size_t ExpectedHeapBytes(const CTavrinString& path);

 private:
  std::unique_ptr<CTavrinSketchUpReaderData> data_;
};

}  // namespace Tavrin
