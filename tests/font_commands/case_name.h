// SPDX-License-Identifier: MIT
// Test names from a table row's own `name`, stable from run to run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace fonttest {

struct RowName {
  template <class Row>
  std::string operator()(const testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
  template <class First, class Second>
  std::string operator()(const testing::TestParamInfo<std::tuple<First, Second>>& row) const {
    return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
  }
};

}  // namespace fonttest
