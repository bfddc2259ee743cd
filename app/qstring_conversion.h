#pragma once
// Every text that crosses between the model and Qt passes through these two: both are lossless
// (UTF-16 on both sides).

#include <QString>

#include "model/core/string.h"

namespace Tavrin {

CTavrinString FromQString(QString text);
QString ToQString(CTavrinString text);

}  // namespace Tavrin
