#include "app/settings.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <cerrno>
#include <cstdio>

#include "app/qstring_conversion.h"
#include "model/core/color.h"
#include "model/core/data_members_manager.h"

namespace Tavrin {

namespace {

// The store opened for one walk over an object's members, inside the group when one is named.
class OpenedGroup {
 public:
  OpenedGroup(const CTavrinString& organisation, const CTavrinString& application, const CTavrinString& group)
      : settings_(ToQString(organisation), ToQString(application)), inGroup_(!group.IsEmpty()) {
    if (inGroup_) settings_.beginGroup(ToQString(group));
  }
  ~OpenedGroup() {
    if (inGroup_) settings_.endGroup();
  }
  OpenedGroup(const OpenedGroup&) = delete;
  OpenedGroup& operator=(const OpenedGroup&) = delete;

  QSettings& Settings() { return settings_; }

 private:
  QSettings settings_;
  bool inGroup_;
};

// One reflected member as the walk sees it.
struct Member {
  int index;
  int typeCode;
  QString key;
  void* address;
};

// Calls `visit` for every member with an address, in index order.
template <class Visit>
void ForEachMember(CTavrinDataMembersManager* object, Visit visit) {
  const int count = object->GetDataMemberCount();
  for (int index = 0; index < count; ++index) {
    int typeCode = 0;
    CTavrinString name;
    void* address = object->GetDataMemberAddress(index, &typeCode, &name, false);
    if (address == nullptr) continue;
    visit(Member{index, typeCode, ToQString(name), address});
  }
}

// Whether the store's file may be opened: a regular file (through links) or none yet. QSettings reads
// the file as it is constructed and replaces it on writing, so a FIFO would stall the program and a
// device node would be replaced by a regular file. Another kind is said once per process on stderr.
bool StoreFileIsUsable(const CTavrinString& organisation, const CTavrinString& application) {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
                       ToQString(organisation) + u'/' + ToQString(application) + QStringLiteral(".conf");
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) == 0 ? S_ISREG(status.st_mode)
                                                                : errno == ENOENT || errno == ENOTDIR) {
    return true;
  }
  static bool told = false;
  if (!told) {
    told = true;
    std::fprintf(stderr, "The settings file %s is not a regular file: the options keep their defaults and are not "
                 "stored.\n", QFile::encodeName(path).constData());
  }
  return false;
}

bool CanWalk(CTavrinDataMembersManager* object, const CTavrinString& organisation, const CTavrinString& application) {
  return object != nullptr && !organisation.IsEmpty() && !application.IsEmpty() &&
         StoreFileIsUsable(organisation, application);
}

// Stores `value` through the member's address asked for with the changed flag set, then reports the
// change so that the object can check it.
template <class T>
void WriteNumber(CTavrinDataMembersManager* object, const Member& member, T value) {
  void* address = object->GetDataMemberAddress(member.index, nullptr, nullptr, true);
  if (address == nullptr) return;
  *static_cast<T*>(address) = value;
  object->NotifyDataMemberChanged(member.index);
}

}  // namespace

CTavrinSettingsLocation CTavrinSettingsLocation::ForObjOptions(const CTavrinString& pluginName) {
  return CTavrinSettingsLocation{CTavrinString(u"Tavrin"), pluginName, CTavrinString(u"Obj")};
}

void LoadMembersFromSettings(CTavrinDataMembersManager* object, CTavrinString organisation, CTavrinString application,
                             CTavrinString group) {
  if (!CanWalk(object, organisation, application)) return;
  OpenedGroup store(organisation, application, group);
  QSettings& settings = store.Settings();
  ForEachMember(object, [&](const Member& member) {
    if (member.typeCode == MemberType::kColor) {
      const QString red = member.key + u'R';
      if (!settings.contains(red)) return;
      const CTavrinColor color(settings.value(red).toDouble(), settings.value(member.key + u'G').toDouble(),
                               settings.value(member.key + u'B').toDouble(), 1.0);
      object->SetColorDataMember(member.index, color);
      return;
    }
    if (!settings.contains(member.key)) return;
    const QVariant value = settings.value(member.key);
    switch (member.typeCode) {
      case MemberType::kString:
      case MemberType::kFileName: object->SetStringDataMember(member.index, FromQString(value.toString())); break;
      case MemberType::kDouble: WriteNumber(object, member, value.toDouble()); break;
      case MemberType::kBool: WriteNumber(object, member, value.toBool()); break;
      case MemberType::kInt: WriteNumber(object, member, value.toInt()); break;
      default: break;
    }
  });
}

std::optional<CTavrinString> StoredSettingText(CTavrinString organisation, CTavrinString application,
                                               CTavrinString group, CTavrinString key) {
  if (organisation.IsEmpty() || application.IsEmpty() || !StoreFileIsUsable(organisation, application)) return {};
  OpenedGroup store(organisation, application, group);
  const QVariant value = store.Settings().value(ToQString(key));
  if (!value.isValid()) return {};
  // The file's "1, 2" reads as a list.
  if (value.typeId() == QMetaType::QStringList) return FromQString(value.toStringList().join(QStringLiteral(", ")));
  return FromQString(value.toString());
}

void SaveMembersToSettings(CTavrinDataMembersManager* object, CTavrinString organisation, CTavrinString application,
                           CTavrinString group) {
  if (!CanWalk(object, organisation, application)) return;
  OpenedGroup store(organisation, application, group);
  QSettings& settings = store.Settings();
  ForEachMember(object, [&](const Member& member) {
    switch (member.typeCode) {
      case MemberType::kString:
      case MemberType::kFileName:
        settings.setValue(member.key, ToQString(*static_cast<const CTavrinString*>(member.address)));
        break;
      case MemberType::kDouble: settings.setValue(member.key, *static_cast<const double*>(member.address)); break;
      case MemberType::kBool: settings.setValue(member.key, *static_cast<const bool*>(member.address)); break;
      case MemberType::kInt: settings.setValue(member.key, *static_cast<const int*>(member.address)); break;
      case MemberType::kColor: {
        const auto& color = *static_cast<const CTavrinColor*>(member.address);
        settings.setValue(member.key + u'R', color.r);
        settings.setValue(member.key + u'G', color.g);
        settings.setValue(member.key + u'B', color.b);
        break;
      }
      default: break;
    }
  });
}

}  // namespace Tavrin
