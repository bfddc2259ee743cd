/*
 * Converts text both ways between the model's strings and Qt's QString as UTF-16.
 */
#include "app/qstring_conversion.h"

namespace Tavrin {

// Builds the model string from the QString's UTF-16 code units.
CTavrinString FromQString(QString text) { return CTavrinString(text.toStdU16String()); }

QString ToQString(CTavrinString text) { return QString::fromStdU16String(text.Wide()); }

}  // namespace Tavrin
