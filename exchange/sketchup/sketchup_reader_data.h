#pragma once
// The private state of one CTavrinSketchUpReader, shared by the parts of the import (opening, entity
// walk, materials, face meshes, cameras), and the reader error.

#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "exchange/sketchup/sketchup_face_mesh.h"
#include "model/core/forward.h"
#include "model/core/string.h"
#include "platform/com/com.h"
#include "platform/private_folder.h"

namespace Tavrin {

// A failure of the reader itself while the document is opened, with its fixed English message; the
// import boundary writes the message to "error_log.txt".
class CTavrinSketchUpReaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The texture index meaning "no texture". The component numbers textures from 1; the import turns
// any answer of 0 or below into this value.
inline constexpr std::int32_t kNoSkpTexture = -1;

// A visible face whose mesh waits to be appended to the tables of its 3D object; `front` tells
// which side's texture coordinates count.
struct CTavrinSkpPendingFace {
  CTavrin3DObject* object = nullptr;
  Platform::Com::ComPtr<Platform::Com::SketchUpMesh> mesh;
  bool front = true;
};

struct CTavrinSketchUpReaderData {
  Platform::Com::ComPtr<Platform::Com::SketchUpDocument> document;
  Platform::Com::ComPtr<Platform::Com::SketchUpTextureWriterEx> textureWriter;
  // Handed to the face mesh requests.
  Platform::Com::ComPtr<Platform::Com::SketchUpTextureWriterArg> textureWriterArg;
  // Absolute, '/' separators, one trailing '/'; empty until set (texture names then carry no folder).
  CTavrinString temporaryFolder;
  // Why the folder given to SetTemporaryFolder could not be made (one line); the import fails with it.
  std::string temporaryFolderProblem;
  // The temporary folder as SetTemporaryFolder found it (O_PATH), which the images are written
  // into whatever its path names meanwhile; -1 without one.
  int temporaryFolderDescriptor = -1;
  // When not empty, each import makes a private folder for its images in this one (absolute, one
  // trailing '/') and takes it as the temporary folder.
  std::string privateFolderParent;
  // The private folder the current import made; removed when the import fails.
  std::unique_ptr<Platform::PrivateFolder> privateFolder;
  // The folder as the component was told it (see ComponentFolder); empty before.
  std::string componentFolder;
  // The document being built; owned by the registry.
  CTavrinDocument* scene = nullptr;
  // Every material made from a SketchUp material that reports a texture, with its texture index.
  std::map<CTavrinMaterial*, std::int32_t> textureIndexByMaterial;
  // SketchUp material name -> texture index -> the material made for that pair.
  std::map<CTavrinString, std::map<std::int32_t, CTavrinMaterial*>> materialsByName;
  // The same answers by SketchUp material object and texture index, so that the faces after the
  // first of a material ask for no name. The entry holds the object, whose address therefore names
  // no other material meanwhile.
  struct MaterialOfObject {
    Platform::Com::ComPtr<Platform::Com::SketchUpMaterial> held;
    CTavrinMaterial* material = nullptr;
  };
  std::map<std::pair<Platform::Com::SketchUpMaterial*, std::int32_t>, MaterialOfObject> materialsByObject;
  // Set while the first pass (texture loading only) runs.
  bool firstPass = false;
  // Scratch space of the face meshes, reused for every face.
  Detail::CTavrinSkpMeshScratch meshScratch;
  // The faces of the batch being read (see the entity walk); empty between containers.
  std::vector<CTavrinSkpPendingFace> pendingFaces;

  CTavrinSketchUpReaderData() = default;
  CTavrinSketchUpReaderData(const CTavrinSketchUpReaderData&) = delete;
  CTavrinSketchUpReaderData& operator=(const CTavrinSketchUpReaderData&) = delete;
  // The maps and the folder go first, then the argument, the writer and the document are released.
  ~CTavrinSketchUpReaderData() {
    pendingFaces.clear();
    materialsByObject.clear();
    materialsByName.clear();
    textureIndexByMaterial.clear();
    textureWriterArg.Reset();
    textureWriter.Reset();
    document.Reset();
    CloseTemporaryFolder();
  }

  void CloseTemporaryFolder() {
    if (temporaryFolderDescriptor >= 0) ::close(temporaryFolderDescriptor);
    temporaryFolderDescriptor = -1;
  }

  void ClearMaterialMaps() {
    materialsByObject.clear();
    textureIndexByMaterial.clear();
    materialsByName.clear();
  }
};

}  // namespace Tavrin
