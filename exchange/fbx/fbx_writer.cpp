/*
 * Forwards each write and each error query to a handler made in the constructor, which holds all
 * the state of an export.
 */
#include "exchange/fbx/fbx_writer.h"

#include "exchange/fbx/fbx_writer_handler.h"

namespace Tavrin {

CTavrinFBXWriter::CTavrinFBXWriter() : handler_(std::make_unique<CTavrinFBXWriterHandler>()) {}

CTavrinFBXWriter::~CTavrinFBXWriter() = default;

bool CTavrinFBXWriter::Write(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root, int reserved) {
  if (!handler_) return false;
  return handler_->Write(document, std::move(path), root, reserved);
}

const std::string& CTavrinFBXWriter::GetLastError() const {
  static const std::string kNoHandler = "the FBX writer has no handler";
  // Without a handler, GetLastError answers a static message, so the returned reference stays
  // valid.
  return handler_ ? handler_->GetLastError() : kNoHandler;
}

}  // namespace Tavrin
