// The files that a whole conversion of each sample model writes, pinned byte for byte, so that a
// change meant to leave the output alone (storage, speed) shows at once when it does not.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <cstdlib>
#include <string>

#include "tests/app/modal_descriptions.h"
#include "tests/support/program_sandbox.h"

namespace Tavrin::Testing {
namespace {

struct PinnedFile {
  const char* name;
  qsizetype size;
  const char* sha256;  // of the bytes, the sandbox's temporary folder replaced by "<temp>"
};

struct SampleOutputs {
  const char* sample;
  PinnedFile obj, mtl, fbx;
};

// To regenerate after a deliberate change of the output: run
//   build-asan/tests/app/test_app --gtest_filter='SampleOutputs*'
// and copy the rows that the failures print (each prints its whole row) over the ones below.
const SampleOutputs kSampleOutputs[] = {
    // clang-format off
    {"house", {"out.obj", 3360, "c03c8e6c9dab59780f607a1b185881c35ad8e4764b8966af63c74ea45ea000da"}, {"out.mtl", 766, "f2f606f12cfbdbd8e7dec523f00114a609afed06d1551b968da34acb8d95fde1"}, {"out.fbx", 33070, "c9d0cf2eb094b1e9fc36a083be1e34f6cf32f16391098e30a83329dad99b8df1"}},
    {"triangle", {"out.obj", 191, "ffe9eb023516b52192354659c4d56c237a0f21eb3c649af2dc6eca74c44abcfe"}, {"out.mtl", 174, "62460e32632ed0e148dae4df164abb9f71b1888ef16c39a88c3331aaab18fc30"}, {"out.fbx", 5776, "410b13d4b01c1227822b74cb010c781f5049f422ba2a7c5f83bfc16704321fc1"}},
    // clang-format on
};

class SampleOutputsTest : public ::testing::TestWithParam<SampleOutputs> {};

TEST_P(SampleOutputsTest, ConversionWritesThePinnedFiles) {
  const SampleOutputs& pinned = GetParam();
  const char* source = std::getenv("TAVRIN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "TAVRIN_SOURCE_DIR names the source folder";
  const QString model =
      QString::fromLocal8Bit(source) + QStringLiteral("/samples/") + QString::fromLatin1(pinned.sample) + QStringLiteral(".skp");
  ProgramSandbox sandbox;
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + model, QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.Diagnostics();
  ASSERT_EQ(run.report, (QStringList{kOpenFileDialog, kCompletionBox}));

  const QByteArray temp = sandbox.TempFolder().toUtf8();
  ASSERT_FALSE(temp.isEmpty());
  const auto measure = [&](const PinnedFile& expected) {
    QFile file(sandbox.InWorkFolder(QString::fromLatin1(expected.name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << expected.name;
    const QByteArray bytes = file.readAll().replace(temp, "<temp>");
    const std::string hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
    return std::make_pair(bytes.size(), hash);
  };
  const auto obj = measure(pinned.obj);
  const auto mtl = measure(pinned.mtl);
  const auto fbx = measure(pinned.fbx);
  const auto row = [&](const char* name, const std::pair<qsizetype, std::string>& found) {
    return std::string("{\"") + name + "\", " + std::to_string(found.first) + ", \"" + found.second + "\"}";
  };
  const std::string actualRow = std::string("{\"") + pinned.sample + "\", " + row("out.obj", obj) + ", " +
                                row("out.mtl", mtl) + ", " + row("out.fbx", fbx) + "},";
  const auto check = [&](const PinnedFile& expected, const std::pair<qsizetype, std::string>& found) {
    EXPECT_EQ(found.first, expected.size) << expected.name << "; the row now: " << actualRow;
    EXPECT_EQ(found.second, expected.sha256) << expected.name << "; the row now: " << actualRow;
  };
  check(pinned.obj, obj);
  check(pinned.mtl, mtl);
  check(pinned.fbx, fbx);
}

INSTANTIATE_TEST_SUITE_P(SampleOutputs, SampleOutputsTest, ::testing::ValuesIn(kSampleOutputs),
                         [](const auto& info) { return std::string(info.param.sample); });

}  // namespace
}  // namespace Tavrin::Testing
