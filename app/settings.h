#pragma once
// Options objects keep their reflected members in the settings store between runs: one key per
// member, in the group of the options, for the organisation and application that own them.
//
// The store is Qt's native one for the current user: $XDG_CONFIG_HOME/<organisation>/<application>.conf
// (~/.config by default), a section per group.

#include <optional>

#include "model/core/forward.h"
#include "model/core/string.h"

namespace Tavrin {

// Where a plug-in's export options live in the store. This is the one place that names the maker's
// organisation and the group of the OBJ options.
struct CTavrinSettingsLocation {
  CTavrinString organisation;
  CTavrinString application;
  CTavrinString group;

  // Organisation "Tavrin", application the plug-in's name, group "Obj".
  static CTavrinSettingsLocation ForObjOptions(const CTavrinString& pluginName);
};

// Members by MemberType: String and FileName as text under the member's name, Double, Bool and Int as
// their values, a Color as three doubles under the name followed by "R", "G" and "B" (the alpha is not
// stored). Other kinds are neither read nor written. Names are used as keys exactly as the object
// reports them.
//
// Both do nothing for a null object or an empty organisation or application; an empty group means no
// group. Nothing is reported: an unreadable store reads as an empty one, a failed write goes unnoticed.
// A store file that is neither a regular file (through links) nor missing, such as a FIFO or a device,
// is neither read nor written: the object keeps its values, and stderr says so once per process.

// Overwrites the members whose keys are stored; a missing key leaves its member alone. Numbers are
// written through the member's address and then reported changed, so the object can check them. A
// colour is read when its "R" key exists (a missing "G" or "B" reads as 0) and gets alpha 1. A text
// that is no number reads as 0 for a Double or an Int.
void LoadMembersFromSettings(CTavrinDataMembersManager* object, CTavrinString organisation, CTavrinString application,
                             CTavrinString group);
// The text the store holds under `key` (in `group` when one is named) as the file spells it, so that
// a value can be shown as the user wrote it; a list of values comes joined with ", ". None when the
// key is missing or the store file is not usable (as above).
std::optional<CTavrinString> StoredSettingText(CTavrinString organisation, CTavrinString application,
                                               CTavrinString group, CTavrinString key);
// Writes every member of a stored kind, overwriting its keys; other keys stay as they are.
void SaveMembersToSettings(CTavrinDataMembersManager* object, CTavrinString organisation, CTavrinString application,
                           CTavrinString group);

}  // namespace Tavrin
