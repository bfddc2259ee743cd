/*
 * These tests check how the loader finds and binds the SketchUpReader component library. The
 * candidate list is the file beside the executable first, then the bare library name for the
 * dynamic linker's search path. The tests also check the load counter, the testing override and
 * the lookup of the component's entry point. Handles are compared with dlopen's own handle for the
 * built component, since dlopen answers one handle for a library that is already loaded. A test
 * that sets the override resets it with an empty string, so later tests get the normal search
 * back.
 */
#include "platform/com/component_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/components/component_fixture.h"

namespace Tavrin::Platform::Com {
namespace {

// The handle dlopen answers for the built component (the same for every path that reaches it).
void* BuiltComponent() {
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails here
  // rather than later.
  void* library = ::dlopen(TAVRIN_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << ::dlerror();
  return library;
}

// The library the loader would bind for the executable at `path`: the first candidate that loads.
void* FirstLoadingCandidate(const std::string& executable) {
  // This mirrors the loader's order: the first candidate that dlopen accepts wins, and later ones
  // are not tried.
  for (const std::string& candidate : SketchUpReaderLibraryCandidates(executable)) {
    if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
  }
  return nullptr;
}

TEST(ComponentLoader, EveryProgramOfTheBuildFindsTheBuiltComponent) {
  struct Program {
    const char* name;
    std::string path;
  };
  // readlink does not write a terminator. The zeroed buffer, read with one byte less than its
  // size, always ends in one.
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const Program programs[] = {{"skpconvert", TAVRIN_SKPCONVERT_PATH},
                              {"skpconvert_scripted", TAVRIN_SCRIPTED_SKPCONVERT_PATH},
                              {"a test binary", self}};
  void* built = BuiltComponent();
  // All three executables live where the first candidate, or the library search path, reaches the
  // same built library.
  for (const Program& program : programs) EXPECT_EQ(FirstLoadingCandidate(program.path), built) << program.name;
}

TEST(ComponentLoader, LooksBesideTheExecutableFirstThenOnTheLibraryPath) {
  // The candidates are built from the path string alone, so the path need not exist.
  const std::vector<std::string> candidates = SketchUpReaderLibraryCandidates("/opt/tavrin/bin/skpconvert");
  ASSERT_GE(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], "/opt/tavrin/bin/libSketchUpReader.so");
  EXPECT_EQ(candidates[1], "libSketchUpReader.so");
}

TEST(ComponentLoader, LoadsTheComponentAndFindsItsEntryPoint) {
  // The counter covers the whole process, so the check is relative to its value before the call.
  const int before = SketchUpReaderLibraryLoadCount();
  void* library = LoadSketchUpReaderLibrary();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library, BuiltComponent());
  EXPECT_EQ(SketchUpReaderLibraryLoadCount(), before + 1);
  const GetSketchUpSkpApplicationFunction entry = FindSketchUpSkpApplication(library);
  ASSERT_NE(entry, nullptr);
  ComPtr<SketchUpDocumentCore> application;
  // The entry point fills in an application object, which ComPtr then owns.
  entry(application.Receive());
  ASSERT_TRUE(application);
  EXPECT_TRUE(QueryRaw<SketchUpApplication>(application.Get()));
}

TEST(ComponentLoader, AMissingLibraryAnswersNullWithTheReason) {
  // The override replaces the search with this one path, which does not exist, so loading fails
  // and the reason names that path.
  SetSketchUpReaderLibraryForTesting("/nonexistent/folder/libSketchUpReader.so");
  std::string problem;
  EXPECT_EQ(LoadSketchUpReaderLibrary(&problem), nullptr);
  EXPECT_NE(problem.find("/nonexistent/folder/libSketchUpReader.so"), std::string::npos) << problem;
  SetSketchUpReaderLibraryForTesting("");
  EXPECT_NE(LoadSketchUpReaderLibrary(), nullptr) << "the normal search is back";
}

TEST(ComponentLoader, ALibraryWithoutTheEntryPointLoadsButHasNoEntry) {
  // A library that loads but does not export the entry point. The override is cleared before the
  // ASSERT, so an early return cannot leave it set for later tests.
  SetSketchUpReaderLibraryForTesting("libm.so.6");
  void* library = LoadSketchUpReaderLibrary();
  SetSketchUpReaderLibraryForTesting("");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(FindSketchUpSkpApplication(library), nullptr);
  // A null library handle answers a null entry point rather than failing.
  EXPECT_EQ(FindSketchUpSkpApplication(nullptr), nullptr);
}

}  // namespace
}  // namespace Tavrin::Platform::Com
