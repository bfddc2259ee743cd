#pragma once
// CaseName: names each case of a parameterised test after its `name` member, so that a failure reads
// as the case it ran. Use it as the name generator: INSTANTIATE_TEST_SUITE_P(..., Testing::CaseName{}).

#include <gtest/gtest.h>

#include <string>

namespace Tavrin::Testing {

struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace Tavrin::Testing
