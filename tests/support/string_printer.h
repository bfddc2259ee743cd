#pragma once
// Lets GoogleTest print CTavrinString values as their UTF-8 text in failure messages.

#include <ostream>

#include "model/core/string.h"

namespace Tavrin {

inline void PrintTo(const CTavrinString& text, std::ostream* os) { *os << '"' << text.ToUtf8() << '"'; }

}  // namespace Tavrin
