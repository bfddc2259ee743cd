#pragma once
// CTavrinArchiveBase: the abstract archive every model object saves itself to and loads itself from.

#include "model/core/string.h"

namespace Tavrin {

// A record is a flat sequence of typed values without framing: a class writes its base class's
// record first, then its own values, and reads them back in the same order. Every operation answers
// true on success; a reader or writer stops at the first false.
class CTavrinArchiveBase {
 public:
  virtual ~CTavrinArchiveBase() = default;

  virtual bool WriteInt(int value) = 0;
  virtual bool WriteBool(bool value) = 0;
  virtual bool WriteDouble(double value) = 0;
  virtual bool WriteString(CTavrinString value) = 0;
  // A failed read may leave the argument unchanged.
  virtual bool ReadInt(int& value) = 0;
  virtual bool ReadBool(bool& value) = 0;
  virtual bool ReadDouble(double& value) = 0;
  virtual bool ReadString(CTavrinString& value) = 0;
};

}  // namespace Tavrin
