#pragma once
// A readable text form of a record tree, for debugging and tests. It resembles the FBX text layout
// but is not meant to be read back by FBX readers.

#include <string>
#include <vector>

#include "platform/fbx/record.h"

namespace Tavrin::Platform::Fbx {

// One line per record ("Name: property, property {" ... "}"), nested records indented by a tab.
// Strings are quoted; an object name "Name\0\1Class" is shown as "Class::Name"; other bytes below
// 0x20, '"' and '\' are escaped as \xNN. Arrays show their count and every element ("*3 {1,2,3}").
// Numbers use the shortest form that reads back exactly, independent of the C locale.
std::string DumpText(const std::vector<Record>& records);

}  // namespace Tavrin::Platform::Fbx
