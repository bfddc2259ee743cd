/*
 * Chooses the SketchUp material and texture index each face takes, turns them into scene
 * materials, and later names their texture images. GetSkpFaceMaterial picks a side and loads that
 * side's texture into the shared texture writer. ReadSkpMaterial caches results in the reader
 * data, first by SketchUp object and index, then by material name and index, and records every
 * textured material. AssignSkpTextureFiles must run after the writer has written its images,
 * because it asks the writer for each recorded index's file name.
 */
#include "exchange/sketchup/sketchup_materials.h"

#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "platform/com/component_call.h"

namespace Tavrin {
namespace {

using namespace Platform::Com;

bool HasTexture(SketchUpMaterial* material) {
  std::int32_t answer = 0;
  TAVRIN_COM_RAISING(material, SketchUpMaterial, HasTexture, &answer);
  return answer != 0;
}

// Loads one side of the face into the texture writer (1 front, 0 back) and answers its index.
std::int32_t LoadFaceSide(CTavrinSketchUpReaderData& data, SketchUpFace* face, std::int32_t side) {
  std::int32_t loaded = 0;
  TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriter, LoadFace, face, side, &loaded);
  std::int32_t index = 0;
  // The index is asked for after LoadFace, and any answer of 0 or below becomes kNoSkpTexture.
  TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriter, GetFaceTextureIndex, face, side, &index);
  return ToSkpTextureIndex(index);
}

// The component writes a texture's image under its reported name with every control character and
// every trailing blank replaced by '_': the name stands whole on one line of the MTL file, where a
// line break would start a statement of its own and trailing blanks would be cut off.
void ReplaceUnsafeCharacters(CTavrinString& file) {
  std::u16string& name = file.Wide();
  for (char16_t& c : name) {
    // Covers the C0 controls, DEL and the C1 controls 0x80 to 0x9f.
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) c = u'_';
  }
  // Only the trailing run of blanks is replaced, so "a b  " becomes "a b__" while the inner blank
  // stays.
  for (std::size_t end = name.size(); end > 0 && name[end - 1] == u' '; --end) name[end - 1] = u'_';
}

CTavrinString TextOf(const BstrHolder& text) {
  // A null BSTR gives an empty name, and the explicit length keeps every character of the text.
  return text.Get() == nullptr ? CTavrinString() : CTavrinString(std::u16string(text.Get(), text.Length()));
}

// The material for the SketchUp material's name and the texture index, made on first request.
CTavrinMaterial* ReadSkpMaterialByName(CTavrinSketchUpReaderData& data, SketchUpMaterial* skpMaterial,
                                       std::int32_t textureIndex) {
  BstrHolder nameText;
  TAVRIN_COM_RAISING(skpMaterial, SketchUpMaterial, GetName, nameText.Receive());
  CTavrinString name = TextOf(nameText);

  // operator[] creates an empty index map for an unseen name, so different SketchUp objects with
  // one name share a material per index.
  std::map<std::int32_t, CTavrinMaterial*>& byIndex = data.materialsByName[name];
  if (const auto found = byIndex.find(textureIndex); found != byIndex.end()) return found->second;

  CTavrinMaterial* material = CTavrinMaterial::Create(data.scene);
  // The material is entered before any property is read, so a later raising call still leaves it
  // in the map.
  byIndex.emplace(textureIndex, material);
  material->SetName(std::move(name));

  std::int32_t hasColor = 0;
  TAVRIN_COM_RAISING(skpMaterial, SketchUpMaterial, HasColor, &hasColor);
  const bool textured = HasTexture(skpMaterial);
  // A material with neither colour nor texture keeps its defaults and is never recorded for
  // texture files.
  if (hasColor == 0 && !textured) return material;

  auto* general = dynamic_cast<CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
  std::uint32_t color = 0;
  TAVRIN_COM_RAISING(skpMaterial, SketchUpMaterial, GetColor, &color);
  // The colour is packed with red in the low byte, then green, then blue. For example, 0x0000ff80
  // gives red 0x80/255 ≈ 0.502, green 1.0 and blue 0.
  const double red = static_cast<double>(color & 0xffu) / 255.0;
  const double green = static_cast<double>((color >> 8) & 0xffu) / 255.0;
  const double blue = static_cast<double>((color >> 16) & 0xffu) / 255.0;
  // Only a general material takes the colour; any other kind keeps just its name.
  if (general != nullptr) {
    general->SetDiffuseColor(red, green, blue, 1.0);
    general->SetAmbientColor(red, green, blue, 1.0);
    general->SetSpecularColor(red, green, blue, 1.0);
  }

  std::int32_t usesOpacity = 0;
  TAVRIN_COM_RAISING(skpMaterial, SketchUpMaterial, UsesOpacity, &usesOpacity);
  if (usesOpacity != 0) {
    double opacity = 1.0;
    TAVRIN_COM_RAISING(skpMaterial, SketchUpMaterial, GetOpacity, &opacity);
    if (general != nullptr) {
      const CTavrinColor diffuse = general->GetDiffuseColor();
      // Opacity replaces only the diffuse alpha; red, green and blue stay as set above.
      general->SetDiffuseColor(diffuse.r, diffuse.g, diffuse.b, opacity);
      general->SetAlpha(opacity);
    }
  }

  if (textured) data.textureIndexByMaterial[material] = textureIndex;
  return material;
}

}  // namespace

std::int32_t ToSkpTextureIndex(std::int32_t componentIndex) {
  // For example, 3 stays 3, while 0 or -2 becomes kNoSkpTexture.
  return componentIndex > 0 ? componentIndex : kNoSkpTexture;
}

CTavrinSkpFaceMaterial GetSkpFaceMaterial(CTavrinSketchUpReaderData& data, SketchUpFace* face,
                                          SketchUpMaterial* inherited, std::int32_t inheritedIndex) {
  CTavrinSkpFaceMaterial result;
  ComPtr<SketchUpMaterial> back;
  TAVRIN_COM_RAISING(face, SketchUpFace, GetFrontMaterial, result.front.Receive());
  TAVRIN_COM_RAISING(face, SketchUpFace, GetBackMaterial, back.Receive());

  if (result.front && HasTexture(result.front.Get())) {
    result.material = result.front;
    result.textureIndex = LoadFaceSide(data, face, 1);
  } else if (back && HasTexture(back.Get())) {
    result.material = back;
    result.textureIndex = LoadFaceSide(data, face, 0);
  } else if (result.front || back) {
    // With no texture on either side the front is preferred, and textureIndex stays at its
    // default.
    result.material = result.front ? result.front : back;
  } else if (inherited != nullptr) {
    inherited->AddRef();
    result.material = ComPtr<SketchUpMaterial>(inherited);
    result.textureIndex = inheritedIndex;
  }
  return result;
}

CTavrinMaterial* ReadSkpMaterial(CTavrinSketchUpReaderData& data, SketchUpMaterial* skpMaterial,
                                 std::int32_t textureIndex) {
  if (skpMaterial == nullptr) return nullptr;
  // The same SketchUp object asked for with two indices gets two entries.
  const std::pair<SketchUpMaterial*, std::int32_t> key(skpMaterial, textureIndex);
  if (const auto known = data.materialsByObject.find(key); known != data.materialsByObject.end()) {
    return known->second.material;
  }
  CTavrinMaterial* const material = ReadSkpMaterialByName(data, skpMaterial, textureIndex);
  CTavrinSketchUpReaderData::MaterialOfObject& entry = data.materialsByObject[key];
  // The entry keeps the object referenced while its address serves as part of the key.
  skpMaterial->AddRef();
  entry.held = ComPtr<SketchUpMaterial>(skpMaterial);
  entry.material = material;
  return material;
}

void AssignSkpTextureFiles(CTavrinSketchUpReaderData& data) {
  for (const auto& [material, index] : data.textureIndexByMaterial) {
    auto* general = dynamic_cast<CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
    // Non-general materials and indices of 0 and below, such as kNoSkpTexture, get no file.
    if (general == nullptr || index <= 0) continue;
    BstrHolder reported;
    TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriter, GetTextureFileName, index, reported.Receive());
    CTavrinString file = TextOf(reported);
    file.StripDirectory();
    ReplaceUnsafeCharacters(file);
    CTavrinString path = data.temporaryFolder + file;
    // For example, with temporary folder "/tmp/x/", a reported "d/wood.tga" becomes
    // "/tmp/x/wood.png". The comparison is exact, so "TGA" keeps its extension.
    if (path.GetExtension() == CTavrinString(u"tga")) path.ReplaceExtension(u"png");
    general->SetTextureFileName(0, path);
  }
}

}  // namespace Tavrin
