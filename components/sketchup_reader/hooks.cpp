/*
 * Holds the test hooks and the last failure text in function-local statics that every object of
 * the component shares. InstallHooks resets the per-operation call counts and the per-rule query
 * counts. CheckHook and CheckRefusal then count each call and answer the status of the first rule
 * that matches, recording its text through Fail. The name lookups turn "Interface::Operation"
 * strings and interface names into operations and IIDs for building rules.
 */
#include "components/sketchup_reader/hooks.h"

#include <array>
#include <cstdio>

namespace Tavrin::SketchUpReader {
namespace {

constexpr const char* kOperationNames[] = {
#define TAVRIN_OPERATION_NAME(Interface, Name) #Interface "::" #Name,
    TAVRIN_SKETCHUP_READER_OPERATIONS(TAVRIN_OPERATION_NAME)
#undef TAVRIN_OPERATION_NAME
};
// Both this table and the Operation enum expand the same operation list, so entry i names
// operation i; the assert catches a length mismatch.
static_assert(std::size(kOperationNames) == kOperationCount);

struct InterfaceIid {
  const char* name;
  GUID iid;
};

template <class... Interfaces>
constexpr std::array<InterfaceIid, sizeof...(Interfaces)> IidTable() {
  return {InterfaceIid{Interfaces::kName, Interfaces::kIid}...};
}

// FindInterfaceIid knows only the interfaces listed here; any other name gives false.
constexpr auto kInterfaceIids =
    IidTable<IUnknown, SketchUpDocumentCore, SketchUpApplication, SketchUpDocument, SketchUpEntities, SketchUpElement,
             SketchUpFace, SketchUpMesh, SketchUpPoint, SketchUpVector, SketchUpMaterial, SketchUpTransform,
             SketchUpComponentInstance, SketchUpGroup, SketchUpCamera, SketchUpPages, SketchUpPage,
             SketchUpTextureWriter, SketchUpTextureWriterEx, SketchUpTextureWriterArg, ComponentErrorInfo>();

struct HookState {
  TestHooks hooks;
  std::array<std::int64_t, kOperationCount> calls{};
  std::vector<std::int64_t> queries;  // per refusal rule
  // While false, CheckHook and CheckRefusal answer S_OK at once and count nothing.
  bool active = false;
};

HookState& State() {
  static HookState state;
  return state;
}

// One for the process: the component serves one thread at a time, like the import that uses it.
std::string& LastFailureText() {
  static std::string text;
  return text;
}

std::string HexStatus(HRESULT status) {
  char text[16];
  // An HRESULT printed as "0x%08X" takes 10 characters plus the terminator, which fits in 16.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

}  // namespace

const char* OperationName(Operation operation) { return kOperationNames[static_cast<std::size_t>(operation)]; }

bool FindOperation(std::string_view name, Operation* operation) {
  for (std::size_t i = 0; i < kOperationCount; ++i) {
    if (name == kOperationNames[i]) {
      *operation = static_cast<Operation>(i);
      return true;
    }
  }
  return false;
}

bool FindInterfaceIid(std::string_view name, GUID* iid) {
  for (const InterfaceIid& entry : kInterfaceIids) {
    if (name == entry.name) {
      *iid = entry.iid;
      return true;
    }
  }
  return false;
}

void InstallHooks(TestHooks hooks) {
  HookState& state = State();
  state.active = !hooks.failures.empty() || !hooks.refusals.empty();
  state.calls.fill(0);
  // One count per refusal rule, by index: two rules for the same IID each count that IID's queries
  // separately.
  state.queries.assign(hooks.refusals.size(), 0);
  state.hooks = std::move(hooks);
}

HRESULT CheckHook(Operation operation) {
  HookState& state = State();
  if (!state.active) return S_OK;
  // The count starts at 1 and grows before any rule is tested, so a rule with `at` 3 fires on the
  // third call only, and one with `at` 0 fires on every call.
  const std::int64_t call = ++state.calls[static_cast<std::size_t>(operation)];
  for (const FailRule& rule : state.hooks.failures) {
    // Rules are tried in their order, and the first match decides the status.
    if (rule.operation == operation && (rule.at == 0 || rule.at == call)) {
      return Fail(rule.status, std::string(OperationName(operation)) + " fails with " + HexStatus(rule.status) +
                                   " at call " + std::to_string(call) + ", as the description's test section asks");
    }
  }
  return S_OK;
}

HRESULT CheckRefusal(const GUID& iid) {
  HookState& state = State();
  if (!state.active) return S_OK;
  for (std::size_t i = 0; i < state.hooks.refusals.size(); ++i) {
    const FailRule& rule = state.hooks.refusals[i];
    if (!(rule.iid == iid)) continue;
    const std::int64_t query = ++state.queries[i];
    if (rule.at == 0 || rule.at == query) {
      return Fail(rule.status, "QueryInterface for " + rule.interfaceName + " is refused with " +
                                   HexStatus(rule.status) + " at query " + std::to_string(query) +
                                   ", as the description's test section asks");
    }
  }
  return S_OK;
}

void SetLastFailure(std::string text) { LastFailureText() = std::move(text); }

const std::string& LastFailure() { return LastFailureText(); }

HRESULT Fail(HRESULT status, std::string text) {
  SetLastFailure(std::move(text));
  return status;
}

}  // namespace Tavrin::SketchUpReader
