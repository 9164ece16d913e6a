#pragma once
// Table rows for configuration documents: the text, the error expected (empty
// when the document is accepted) and a check of the fields that matter.

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "config/config.h"

namespace okapi::config_test {

struct Row {
  std::string document;
  std::string_view error;  // a part of the message; empty: the document is accepted
  std::function<void(const Config&)> check = {};
};

// Every row under SCOPED_TRACE of its document.
inline void expect_rows(std::span<const Row> rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.document.size() > 200 ? row.document.substr(0, 200) + "..." : row.document);
    auto result = read_config_document(row.document);
    if (row.error.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error().message;
      if (row.check) row.check(*result);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_NE(result.error().message.find(row.error), std::string::npos)
          << "message: " << result.error().message;
      EXPECT_GE(result.error().line, 1U);
    }
  }
}

}  // namespace okapi::config_test
