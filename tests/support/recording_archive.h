#pragma once
// RecordingArchive: an in-memory archive for tests. It records every value written (kind and value),
// reads the recorded values back in order, and can be told to fail at one operation.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/core/archive_base.h"
#include "model/core/data_members_manager.h"
#include "tests/support/string_printer.h"

namespace Tavrin::Testing {

// One archive value; `kind` is its MemberType code (kInt, kBool, kDouble, kString).
struct ArchiveValue {
  int kind = 0;
  int intValue = 0;
  bool boolValue = false;
  double doubleValue = 0.0;
  std::u16string stringValue;

  static ArchiveValue Int(int v) { return {MemberType::kInt, v, false, 0.0, {}}; }
  static ArchiveValue Bool(bool v) { return {MemberType::kBool, 0, v, 0.0, {}}; }
  static ArchiveValue Double(double v) { return {MemberType::kDouble, 0, false, v, {}}; }
  static ArchiveValue String(std::u16string v) { return {MemberType::kString, 0, false, 0.0, std::move(v)}; }

  friend bool operator==(const ArchiveValue&, const ArchiveValue&) = default;
  friend void PrintTo(const ArchiveValue& v, std::ostream* os) {
    switch (v.kind) {
      case MemberType::kInt: *os << "Int " << v.intValue; break;
      case MemberType::kBool: *os << "Bool " << (v.boolValue ? "true" : "false"); break;
      case MemberType::kDouble: *os << "Double " << v.doubleValue; break;
      case MemberType::kString: *os << "String \"" << CTavrinString(v.stringValue).ToUtf8() << '"'; break;
      default: *os << "kind " << v.kind;
    }
  }
};

// Behavior:
// - Writes append to Values(); reads consume Values() from the read position (0 at first). A read of
//   another kind than the next value, or past the last value, answers false and consumes nothing.
// - Every operation, write or read, counts (Operations()). The operation with the 0-based number set
//   by FailAt answers false and has no effect; the others behave normally.
class RecordingArchive : public CTavrinArchiveBase {
 public:
  RecordingArchive() = default;
  explicit RecordingArchive(std::vector<ArchiveValue> values) : values_(std::move(values)) {}

  bool WriteInt(int value) override { return Write(ArchiveValue::Int(value)); }
  bool WriteBool(bool value) override { return Write(ArchiveValue::Bool(value)); }
  bool WriteDouble(double value) override { return Write(ArchiveValue::Double(value)); }
  bool WriteString(CTavrinString value) override { return Write(ArchiveValue::String(value.Wide())); }

  bool ReadInt(int& value) override {
    const ArchiveValue* next = Next(MemberType::kInt);
    if (next) value = next->intValue;
    return next != nullptr;
  }
  bool ReadBool(bool& value) override {
    const ArchiveValue* next = Next(MemberType::kBool);
    if (next) value = next->boolValue;
    return next != nullptr;
  }
  bool ReadDouble(double& value) override {
    const ArchiveValue* next = Next(MemberType::kDouble);
    if (next) value = next->doubleValue;
    return next != nullptr;
  }
  bool ReadString(CTavrinString& value) override {
    const ArchiveValue* next = Next(MemberType::kString);
    if (next) value = CTavrinString(next->stringValue);
    return next != nullptr;
  }

  void FailAt(int operation) { failAt_ = operation; }
  // Reading starts again at the first value; the operation count starts again at 0.
  void Rewind() {
    readPosition_ = 0;
    operations_ = 0;
  }

  const std::vector<ArchiveValue>& Values() const { return values_; }
  std::vector<int> Kinds() const {
    std::vector<int> kinds;
    for (const ArchiveValue& v : values_) kinds.push_back(v.kind);
    return kinds;
  }
  int Operations() const { return operations_; }
  std::size_t ReadPosition() const { return readPosition_; }
  bool AllRead() const { return readPosition_ == values_.size(); }

 private:
  bool Count() { return operations_++ != failAt_; }

  bool Write(ArchiveValue value) {
    if (!Count()) return false;
    values_.push_back(std::move(value));
    return true;
  }

  const ArchiveValue* Next(int kind) {
    if (!Count()) return nullptr;
    if (readPosition_ >= values_.size() || values_[readPosition_].kind != kind) return nullptr;
    return &values_[readPosition_++];
  }

  std::vector<ArchiveValue> values_;
  std::size_t readPosition_ = 0;
  int operations_ = 0;
  int failAt_ = -1;
};

// Runs `run(archive)` on a copy of `prepared` to count its archive operations n (it must succeed),
// then once for each k below n with operation k failing: each of those runs must answer false after
// exactly k + 1 operations, i.e. stop at the first failure. `run` makes its own fresh object.
template <class Run>
::testing::AssertionResult StopsAtFirstFailure(Run run, const RecordingArchive& prepared = RecordingArchive()) {
  RecordingArchive healthy = prepared;
  healthy.Rewind();
  if (!run(healthy)) return ::testing::AssertionFailure() << "the run fails without an injected failure";
  const int n = healthy.Operations();
  if (n == 0) return ::testing::AssertionFailure() << "the run performs no archive operation";
  for (int k = 0; k < n; ++k) {
    RecordingArchive failing = prepared;
    failing.Rewind();
    failing.FailAt(k);
    if (run(failing)) return ::testing::AssertionFailure() << "answered true with operation " << k << " failing";
    if (failing.Operations() != k + 1) {
      return ::testing::AssertionFailure() << "went on to " << failing.Operations()
                                           << " operations after operation " << k << " failed";
    }
  }
  return ::testing::AssertionSuccess() << n << " operations";
}

}  // namespace Tavrin::Testing
