#pragma once
// Where the tests find public test data and the project's own fixtures.

#include <optional>
#include <string>

namespace okapi::testing_support {

// The shared test-data folder ("../shared/testdata"), or nullopt when it is absent.
std::optional<std::string> shared_testdata_dir();

// Reads a whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace okapi::testing_support

// Skips the current test, visibly, when the shared test data is absent.
#define OKAPI_REQUIRE_SHARED_TESTDATA(var)                                         \
  auto var##_opt = ::okapi::testing_support::shared_testdata_dir();                \
  if (!var##_opt) GTEST_SKIP() << "shared test data not found beside the project"; \
  const std::string var = *var##_opt
