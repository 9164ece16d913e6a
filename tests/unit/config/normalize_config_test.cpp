#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/config.h"

namespace okapi {
namespace {

TEST(NormalizeConfig, FontSizeIsClampedAndNonFiniteBecomesTheDefault) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float read;
    float normalised;
  } rows[] = {
      {100.0F, 48.0F},
      {48.0F, 48.0F},
      {48.5F, 48.0F},
      {1.0F, 6.0F},
      {6.0F, 6.0F},
      {-3.0F, 6.0F},
      {-0.0F, 6.0F},
      {12.5F, 12.5F},
      {kInf, 15.0F},
      {-kInf, 15.0F},
      {std::numeric_limits<float>::quiet_NaN(), 15.0F},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.read);
    Config config;
    config.font.size = row.read;
    normalize_config(config);
    EXPECT_EQ(config.font.size, row.normalised);
  }
}

TEST(NormalizeConfig, ScrollbackIsLoweredToTheLimitOnly) {
  const struct {
    std::uint64_t read;
    std::uint64_t normalised;
  } rows[] = {
      {5000000, 1000000}, {1000001, 1000000},
      {1000000, 1000000}, {0, 0},
      {25000, 25000},     {std::numeric_limits<std::uint64_t>::max(), 1000000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.read);
    Config config;
    config.terminal.scrollback = row.read;
    normalize_config(config);
    EXPECT_EQ(config.terminal.scrollback, row.normalised);
  }
}

TEST(NormalizeConfig, ReadThenNormalised) {
  auto config = read_config_document(
      R"({"version":99,"colorScheme":"missing","font":{"size":1e39},"terminal":{"scrollback":1000001}})");
  ASSERT_TRUE(config.has_value()) << config.error().message;
  normalize_config(*config);
  Config expected = default_config();
  expected.version = 99;
  expected.color_scheme = "missing";
  expected.terminal.scrollback = 1000000;
  EXPECT_EQ(*config, expected);  // font size back to 15, nothing else touched
}

}  // namespace
}  // namespace okapi
