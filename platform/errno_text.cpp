#include "platform/errno_text.h"

#include <locale.h>
#include <string.h>

namespace Tavrin::Platform {

std::string ErrnoText(int error) {
  // Made once and kept for the process: strerror_l needs the locale for as long as texts are asked.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (cLocale == static_cast<locale_t>(nullptr)) return "error " + std::to_string(error);
  return strerror_l(error, cLocale);
}

}  // namespace Tavrin::Platform
