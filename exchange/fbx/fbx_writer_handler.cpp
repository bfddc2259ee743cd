#include "exchange/fbx/fbx_writer_handler.h"

#include <new>

#include "model/core/document.h"
#include "model/materials/material.h"
#include "model/scene/scene_node.h"
#include "platform/fbx/fbx.h"

namespace Tavrin {

namespace Fbx = Platform::Fbx;

namespace {

// The boolean export options set for the FBX formats, in this order.
constexpr std::pair<const char*, bool> kFbxExportOptions[] = {
    {"Export|AdvOptGrp|Fbx|Material", true},  {"Export|AdvOptGrp|Fbx|Texture", true},
    {"Export|AdvOptGrp|Fbx|EMBEDDED", false}, {"Export|AdvOptGrp|Fbx|Shape", true},
    {"Export|AdvOptGrp|Fbx|Gobo", true},      {"Export|AdvOptGrp|Fbx|Animation", true},
    {"Export|AdvOptGrp|Fbx|Global_Settings", true},
};

// The format the file is written in: what the name's extension names, FBX binary for anything else,
// and 3DS for a DXF name.
int ChooseFileFormat(const std::string& path) {
  int format = Fbx::DetectWriterFileFormat(path);
  if (format < 0 || format >= Fbx::GetWriterFormatCount()) format = Fbx::GetNativeWriterFormat();
  if (format == Fbx::kFormatDxf) format = Fbx::kFormat3ds;
  return format;
}

}  // namespace

CTavrinFBXWriterHandler::CTavrinFBXWriterHandler() = default;

CTavrinFBXWriterHandler::~CTavrinFBXWriterHandler() = default;

std::string CTavrinFBXWriterHandler::UniqueName(NameTable& table, const CTavrinString& name,
                                                const char16_t* fallback) {
  const CTavrinString base = name.IsEmpty() ? CTavrinString(fallback) : name;
  auto [entry, added] = table.emplace(base, 1);
  if (added) return base.ToUtf8();
  for (;;) {
    ++entry->second;
    CTavrinString candidate = base;
    candidate.Wide() += u'_';
    candidate.Wide() += CTavrinString(entry->second).Wide();
    if (table.emplace(candidate, 1).second) return candidate.ToUtf8();
  }
}

bool CTavrinFBXWriterHandler::Fail(std::string message) {
  lastError_ = std::move(message);
  return false;
}

bool CTavrinFBXWriterHandler::Write(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root,
                                    int /*reserved*/) {
  lastError_.clear();
  Release();
  if (!document) return Fail("no document to write");
  try {
    return WriteScene(document, path, root);
  } catch (const std::bad_alloc&) {
    // The file and the objects of the export are gone by now; what this handler still holds goes
    // too, so that the failure can be reported.
    Fbx::IOSettings::Global().Free();
    Release();
    return Fail("out of memory");
  }
}

void CTavrinFBXWriterHandler::Release() {
  sceneNodes_ = {};
  fbxNodes_ = {};
  nodeCount_ = 0;
  materials_ = {};
  phongMaterials_ = {};
  textures_ = {};
  materialCount_ = 0;
  materialPositions_ = {};
  for (NameTable* table :
       {&materialNameTable_, &meshNameTable_, &markerNameTable_, &cameraNameTable_, &lightNameTable_}) {
    table->clear();
  }
}

bool CTavrinFBXWriterHandler::WriteScene(CTavrinDocument* document, const CTavrinString& path, CTavrinTransform* root) {
  const std::string narrowPath = path.ToUtf8();
  manager_ = std::make_unique<Fbx::Manager>();
  // Whatever happens below, the objects of this export go with the manager.
  struct ReleaseManager {
    CTavrinFBXWriterHandler* handler;
    ~ReleaseManager() {
      handler->scene_ = nullptr;
      handler->manager_.reset();
    }
  } release{this};

  scene_ = manager_->CreateScene("");
  Fbx::Exporter exporter;
  if (!exporter.Initialize(narrowPath)) return Fail(exporter.GetLastErrorString());
  const int format = ChooseFileFormat(narrowPath);
  exporter.SetFileFormat(format);

  Fbx::IOSettings& settings = Fbx::IOSettings::Global();
  if (Fbx::WriterIsFbx(format)) {
    for (const auto& [option, value] : kFbxExportOptions) settings.SetBoolProp(option, value);
  }

  bool written = BuildMaterials(document) && BuildNodes(document, root) && AttachNodes();
  if (written) {
    // The model's coordinates are Z-up; the file is converted to Y-up.
    scene_->GetGlobalSettings().SetAxisSystem(Fbx::AxisSystem::ZUpRightHanded());
    Fbx::AxisSystem::YUpRightHanded().ConvertScene(*scene_);
    written = exporter.Export(*scene_);
    if (!written) Fail(exporter.GetLastErrorString());
  } else {
    Fail("the scene of " + narrowPath + " could not be built");
  }
  settings.Free();
  return written;
}

bool CTavrinFBXWriterHandler::AttachNodes() {
  std::unordered_map<const CTavrinSceneNode*, Fbx::Node*> built;
  built.reserve(sceneNodes_.size());
  for (int i = 0; i < nodeCount_; ++i) built.emplace(sceneNodes_[i], fbxNodes_[i]);
  for (int i = 0; i < nodeCount_; ++i) {
    const auto parent = built.find(sceneNodes_[i]->GetParent(true));
    Fbx::Node* fbxParent = parent != built.end() ? parent->second : scene_->GetRootNode();
    // A parent reached through document instances may close a cycle; the root takes the node then.
    if (!fbxParent->AddChild(fbxNodes_[i])) scene_->GetRootNode()->AddChild(fbxNodes_[i]);
  }
  return true;
}

}  // namespace Tavrin
