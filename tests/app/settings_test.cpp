/*
 * Exercises LoadMembersFromSettings and SaveMembersToSettings, which walk an object's reflected
 * members by index and mirror them to QSettings keys under an organisation, an application and a
 * group. Probe supplies one member of each kind, and ProbeValues snapshots what a load may change.
 * The SettingsStore fixture clears the store and seeds or reads it directly with QSettings at the
 * same place. The load cases pin how missing, partial and text-typed entries are read; the other
 * tests pin the key names, an unusable place, the empty group and null object, and where the OBJ
 * options live and how their file looks.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <utility>
#include <vector>

#include "exchange/obj_rendering_info.h"
#include "model/core/color.h"
#include "model/core/data_members_manager.h"
#include "tests/support/case_name.h"
#include "tests/support/qt_printers.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

// A reflected object with one member of every kind and one index without a member. A depth of 0 or
// less is corrected to 0.01 when the object is told of a change.
class Probe : public CTavrinDataMembersManager {
 public:
  // Answers by index: the count index sets the member count and returns null, and every other
  // index fills typeCode and memberName and returns the member's address, which the settings code
  // reads or writes through.
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override {
    const auto member = [&](int code, const char16_t* name, void* address) {
      *typeCode = code;
      *memberName = name;
      return address;
    };
    switch (index) {
      // A count of 10 covers index 9, which has no member, so the loaders must skip a null
      // address.
      case kDataMemberCountIndex: SetDataMemberCount(10); return nullptr;
      case 0: return member(MemberType::kString, u"Name", &text);
      case 1: return member(MemberType::kFileName, u"Texture Filename", &file);
      case 2:
        // Only a call with changed set corrects the depth; that is how a load that wrote 0 ends at
        // 0.01 in the TextThatIsNoNumber case.
        if (changed && depth <= 0.0) depth = 0.01;
        return member(MemberType::kDouble, u"Depth", &depth);
      case 3: return member(MemberType::kBool, u"Visible", &visible);
      case 4: return member(MemberType::kInt, u"Count", &count);
      case 5: return member(MemberType::kColor, u"Color", &color);
      case 6: return member(MemberType::kFont, u"Font", &unstored);
      case 7: return member(MemberType::kPoint3D, u"Position", &unstored);
      case 8: return member(MemberType::kDataObject, u"Type", &unstored);
      default: return nullptr;  // 9: no member at this index
    }
  }

  CTavrinString text{u"plain"};
  CTavrinString file{u"wood.png"};
  double depth = 1.0;
  bool visible = false;
  int count = 3;
  CTavrinColor color{0.1, 0.2, 0.3, 0.4};
  // Spare storage for Font, Position and Type. The key list in the save test shows that none of
  // them is written, so they can share it.
  double unstored[4] = {};
};

// What a load leaves in a Probe.
struct ProbeValues {
  // These defaults equal a fresh Probe's, so ProbeValues() stands for an object that a load left
  // untouched.
  std::u16string text = u"plain";
  std::u16string file = u"wood.png";
  double depth = 1.0;
  bool visible = false;
  int count = 3;
  CTavrinColor color{0.1, 0.2, 0.3, 0.4};

  static ProbeValues Of(const Probe& p) {
    return {p.text.Wide(), p.file.Wide(), p.depth, p.visible, p.count, p.color};
  }
  friend bool operator==(const ProbeValues&, const ProbeValues&) = default;
  friend void PrintTo(const ProbeValues& v, std::ostream* os) {
    *os << '{' << CTavrinString(v.text).ToUtf8() << ", " << CTavrinString(v.file).ToUtf8() << ", depth " << v.depth
        << ", visible " << v.visible << ", count " << v.count << ", colour " << v.color.r << ' ' << v.color.g << ' '
        << v.color.b << ' ' << v.color.a << '}';
  }
};

const QString kOrganisation = QStringLiteral("Tavrin");
const QString kApplication = QStringLiteral("SettingsTest");
const QString kGroup = QStringLiteral("Obj");

// Each test starts from an empty store, also when the whole binary runs in one process.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override { QSettings(kOrganisation, kApplication).clear(); }

  // The literals must match kOrganisation and kApplication, so that Store, Group and the tests'
  // own QSettings reach the same store as the code under test.
  static void Load(CTavrinDataMembersManager* object, const QString& group = kGroup) {
    LoadMembersFromSettings(object, u"Tavrin", u"SettingsTest", CTavrinString(group.toStdU16String()));
  }
  static void Save(CTavrinDataMembersManager* object, const QString& group = kGroup) {
    SaveMembersToSettings(object, u"Tavrin", u"SettingsTest", CTavrinString(group.toStdU16String()));
  }
  // Writes the entries under the Obj group directly rather than through Save, so a load case can
  // hold keys and value types that Save would never write. QSettings writes them out when it is
  // destroyed at the end of the call.
  static void Store(const std::vector<std::pair<QString, QVariant>>& entries) {
    QSettings settings(kOrganisation, kApplication);
    settings.beginGroup(kGroup);
    for (const auto& [key, value] : entries) settings.setValue(key, value);
  }
  static QSettings* Group(QSettings& settings) {
    settings.beginGroup(kGroup);
    return &settings;
  }
};

TEST_F(SettingsStore, SaveWritesOneKeyPerStoredMemberAndThreeForAColour) {
  // A stale Depth of 99 and an unrelated key are seeded first: the save must replace its own key
  // and leave the other one alone.
  Store({{QStringLiteral("Unrelated"), 7}, {QStringLiteral("Depth"), 99.0}});
  Probe probe;
  probe.depth = 2.5;
  probe.visible = true;
  Save(&probe);

  QSettings settings(kOrganisation, kApplication);
  Group(settings);
  QStringList keys = settings.childKeys();
  keys.sort();
  // Font, Point3D and the data object are not stored, nor the colour's alpha; other keys stay.
  EXPECT_EQ(keys, (QStringList{"ColorB", "ColorG", "ColorR", "Count", "Depth", "Name", "Texture Filename", "Unrelated",
                               "Visible"}));
  EXPECT_EQ(settings.value("Name").toString(), QStringLiteral("plain"));
  EXPECT_EQ(settings.value("Texture Filename").toString(), QStringLiteral("wood.png"));
  EXPECT_EQ(settings.value("Depth").toDouble(), 2.5);
  EXPECT_EQ(settings.value("Visible").toBool(), true);
  EXPECT_EQ(settings.value("Count").toInt(), 3);
  EXPECT_EQ(settings.value("ColorR").toDouble(), 0.1);
  EXPECT_EQ(settings.value("ColorG").toDouble(), 0.2);
  EXPECT_EQ(settings.value("ColorB").toDouble(), 0.3);
  EXPECT_EQ(settings.value("Unrelated").toInt(), 7);
}

TEST_F(SettingsStore, RoundTripKeepsEveryValueAndTextWholeButSetsAlphaToOne) {
  Probe saved;
  saved.text = CTavrinString(u"Stra\u00dfe \u6a21\u578b \U0001F3E0");  // Latin-1, CJK, beyond the BMP
  saved.file = CTavrinString(u"/tex/\u6728\u6750.png");
  saved.depth = 0.1 + 0.2;  // needs all its digits
  saved.visible = true;
  saved.count = -42;
  saved.color = CTavrinColor(1.0, 0.25, 0.0, 0.5);
  Save(&saved);

  Probe loaded;
  Load(&loaded);
  ProbeValues expected = ProbeValues::Of(saved);
  // Alpha is not among the saved keys, so the loaded colour gets 1.0 rather than the saved 0.5.
  expected.color.a = 1.0;
  EXPECT_EQ(ProbeValues::Of(loaded), expected);
}

struct LoadCase {
  const char* name;
  std::vector<std::pair<QString, QVariant>> stored;
  ProbeValues expected;
};

// Starts from the defaults and applies one change, so each case spells out only the fields it
// expects to differ. The captureless lambdas below convert to this function pointer.
ProbeValues With(void (*change)(ProbeValues&)) {
  ProbeValues values;
  change(values);
  return values;
}

// Traced: ColorR alone at 0.5 gives {0.5, 0, 0, 1}, because missing green and blue read as 0 and
// alpha becomes 1. With Color and ColorG but no ColorR, the colour stays {0.1, 0.2, 0.3, 0.4}, so
// the red key decides whether a colour loads at all.
const LoadCase kLoads[] = {
    {"NothingStoredKeepsEveryValue", {}, ProbeValues()},
    {"ColourWithOnlyItsRedKeyLoadsGreenAndBlueAsZero",
     {{"ColorR", 0.5}},
     With([](ProbeValues& v) { v.color = {0.5, 0.0, 0.0, 1.0}; })},
    {"ColourLoadsWithoutItsBareNameButADoubleDoesNot",
     {{"ColorR", 0.2}, {"ColorG", 0.3}, {"ColorB", 0.4}, {"DepthR", 5.0}},
     With([](ProbeValues& v) { v.color = {0.2, 0.3, 0.4, 1.0}; })},
    {"ColourWithoutItsRedKeyIsNotLoaded", {{"Color", 0.7}, {"ColorG", 0.3}}, ProbeValues()},
    {"NumbersWrittenAsTextAreRead",
     {{"Depth", "2.5"}, {"Visible", "true"}, {"Count", "42"}},
     With([](ProbeValues& v) {
       v.depth = 2.5;
       v.visible = true;
       v.count = 42;
     })},
    {"TextThatIsNoNumberReadsAsZeroAndTheObjectChecksIt",
     {{"Depth", "deep"}, {"Count", "many"}},
     With([](ProbeValues& v) {
       v.depth = 0.01;  // corrected by the object from 0
       // "many" reads as 0, and Count has no correction, so it stays 0.
       v.count = 0;
     })},
    {"KeysAreTheMemberNamesWithSpacesAndCase",
     {{"Texture Filename", "/tex/a.png"}, {"name", "lower case is another key"}},
     With([](ProbeValues& v) { v.file = u"/tex/a.png"; })},
};

class SettingsLoad : public SettingsStore, public ::testing::WithParamInterface<LoadCase> {};

// The probe starts at the defaults, so each field that is missing from stored must come through
// unchanged.
TEST_P(SettingsLoad, OverwritesOnlyWhatIsStored) {
  Store(GetParam().stored);
  Probe probe;
  Load(&probe);
  EXPECT_EQ(ProbeValues::Of(probe), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(App, SettingsLoad, ::testing::ValuesIn(kLoads),
                         Testing::CaseName{});

struct PlaceCase {
  const char* name;
  const char16_t* organisation;
  const char16_t* application;
};

const PlaceCase kUnusablePlaces[] = {
    {"EmptyOrganisation", u"", u"SettingsTest"},
    {"EmptyApplication", u"Tavrin", u""},
};

class SettingsUnusablePlace : public SettingsStore, public ::testing::WithParamInterface<PlaceCase> {};

// An entry is first written at the unusable place. The load must leave the probe at its defaults
// and the save must add no key, so Obj/Depth stays the only entry, with its value 9.
TEST_P(SettingsUnusablePlace, NothingIsReadOrWritten) {
  const PlaceCase& c = GetParam();
  const QString organisation = QString::fromStdU16String(c.organisation);
  const QString application = QString::fromStdU16String(c.application);
  // Cleared before and after, because the fixture's SetUp clears only the SettingsTest store.
  QSettings(organisation, application).clear();
  {
    QSettings settings(organisation, application);
    settings.setValue("Obj/Depth", 9.0);
  }
  Probe probe;
  LoadMembersFromSettings(&probe, c.organisation, c.application, u"Obj");
  EXPECT_EQ(ProbeValues::Of(probe), ProbeValues());

  SaveMembersToSettings(&probe, c.organisation, c.application, u"Obj");
  QSettings settings(organisation, application);
  EXPECT_EQ(settings.allKeys(), QStringList{"Obj/Depth"});
  EXPECT_EQ(settings.value("Obj/Depth").toDouble(), 9.0);
  settings.clear();
}

INSTANTIATE_TEST_SUITE_P(App, SettingsUnusablePlace, ::testing::ValuesIn(kUnusablePlaces),
                         Testing::CaseName{});

TEST_F(SettingsStore, EmptyGroupKeepsTheKeysAtTheTopLevelAndNullIsIgnored) {
  Probe probe;
  probe.count = 11;
  Save(&probe, QString());
  Save(nullptr);
  Load(nullptr);
  QSettings settings(kOrganisation, kApplication);
  // No child group at all also shows that Save(nullptr), whose group defaults to Obj, wrote
  // nothing.
  EXPECT_EQ(settings.childGroups(), QStringList());
  EXPECT_EQ(settings.value("Count").toInt(), 11);

  Probe loaded;
  Load(&loaded, QString());
  EXPECT_EQ(loaded.count, 11);
}

TEST(ObjOptionsInTheStore, LiveUnderTavrinThePluginNameAndObj) {
  const CTavrinSettingsLocation location = CTavrinSettingsLocation::ForObjOptions(u"Halvenmoor");
  EXPECT_EQ(location.organisation, CTavrinString(u"Tavrin"));
  EXPECT_EQ(location.application, CTavrinString(u"Halvenmoor"));
  EXPECT_EQ(location.group, CTavrinString(u"Obj"));
  // The group comes from CTavrinObjRenderingInfo itself, so the options it saves land where the
  // location says.
  EXPECT_EQ(location.group, CTavrinObjRenderingInfo().GetSettingsGroup());
}

TEST_F(SettingsStore, ObjOptionsStartAtTheirDefaultsAndRoundTripAsTwoKeys) {
  CTavrinObjRenderingInfo firstRun;
  Load(&firstRun);
  EXPECT_EQ(firstRun.GetScale(), 1.0);
  EXPECT_FALSE(firstRun.GetExportAsSingleObject());

  CTavrinObjRenderingInfo saved;
  saved.SetScale(2.5);
  saved.SetExportAsSingleObject(true);
  Save(&saved);

  QSettings settings(kOrganisation, kApplication);
  EXPECT_EQ(settings.allKeys(), (QStringList{"Obj/exportAsSingleObject", "Obj/scale"}));  // no width or height
  settings.sync();
  QFile file(settings.fileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.fileName().toStdString();
  EXPECT_TRUE(settings.fileName().endsWith(QStringLiteral("/Tavrin/SettingsTest.conf")));
  // The exact bytes pin the INI layout: one [Obj] section, the keys in this order, the bool as
  // true, and 2.5 written with no extra digits.
  EXPECT_EQ(file.readAll(), QByteArray("[Obj]\nexportAsSingleObject=true\nscale=2.5\n"));

  CTavrinObjRenderingInfo loaded;
  Load(&loaded);
  EXPECT_EQ(loaded.GetScale(), 2.5);
  EXPECT_TRUE(loaded.GetExportAsSingleObject());
}

}  // namespace
}  // namespace Tavrin
