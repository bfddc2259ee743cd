#pragma once
// Objects that the program makes once and keeps until it ends (dialogs created on first use, option
// objects handed out and never freed) are entered here, so that they stay reachable from an owner
// that lives as long as the process. They are never destroyed: some of them, dialogs above all, must
// not outlive the application object's tear-down in a destructor of their own.

namespace Tavrin {

void KeepForProcessLifetime(const void* object);

}  // namespace Tavrin
