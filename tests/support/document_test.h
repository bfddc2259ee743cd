#pragma once
// DocumentTest: the fixture of the tests that work on one fresh document.

#include <gtest/gtest.h>

#include "model/core/document.h"

namespace Tavrin::Testing {

// Each test starts with `document`, made with its prototypes (registered and current) before the
// test's body runs. Like every document it stays registered until the process ends; nothing clears
// it after the test.
//
// A test suite derives its own class from it, named as the suite, so that the tests keep their names:
//   class ObjWriter : public Testing::DocumentTest {};
//   TEST_F(ObjWriter, WritesOneGroupPerObject) { ... document ... }
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { document = CTavrinDocument::CreateDocument(true); }

  CTavrinDocument* document = nullptr;
};

// The same for a parameterised suite.
template <class Param>
class DocumentTestWithParam : public DocumentTest, public ::testing::WithParamInterface<Param> {};

}  // namespace Tavrin::Testing
