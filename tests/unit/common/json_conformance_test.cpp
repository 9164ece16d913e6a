// The public JSONTestSuite parsing cases, read the way the status document is:
// the bytes must be UTF-8, then one JSON value with the default nesting limit.
// The configuration reads the same way, except that it refuses a lone
// surrogate escape in a string it uses where the status document reads U+FFFD.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/json_reader.h"
#include "common/json_value.h"
#include "common/text.h"
#include "support/test_data.h"

namespace okapi {
namespace {

bool accepted(std::string_view bytes, LoneSurrogates lone_surrogates) {
  return is_valid_utf8(bytes) &&
         JsonValue::parse(bytes, JsonReader::kDefaultMaxDepth, lone_surrogates).has_value();
}

struct Case {
  std::string name;
  std::string bytes;
};

std::vector<Case> cases_with_prefix(const std::string& dir, std::string_view prefix) {
  std::vector<Case> cases;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    auto bytes = testing_support::read_whole_file(entry.path().string());
    if (bytes) cases.push_back({name, std::move(*bytes)});
  }
  return cases;
}

#define OKAPI_REQUIRE_SUITE(var)                                        \
  OKAPI_REQUIRE_SHARED_TESTDATA(var##_root);                            \
  const std::string var = var##_root + "/json-test-suite/test_parsing"; \
  if (!std::filesystem::is_directory(var)) GTEST_SKIP() << "JSONTestSuite not found"

TEST(JsonConformance, AcceptsEveryValidDocument) {
  OKAPI_REQUIRE_SUITE(dir);
  const auto cases = cases_with_prefix(dir, "y_");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = JsonValue::parse(c.bytes);
    EXPECT_TRUE(is_valid_utf8(c.bytes));
    EXPECT_TRUE(value.has_value()) << value.error().text();
    EXPECT_TRUE(accepted(c.bytes, LoneSurrogates::kReplace));
  }
}

TEST(JsonConformance, RefusesEveryInvalidDocument) {
  OKAPI_REQUIRE_SUITE(dir);
  const auto cases = cases_with_prefix(dir, "n_");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(accepted(c.bytes, LoneSurrogates::kReplace));
    EXPECT_FALSE(accepted(c.bytes, LoneSurrogates::kRefuse));
  }
}

TEST(JsonConformance, DecidesEveryImplementationDefinedCase) {
  OKAPI_REQUIRE_SUITE(dir);
  // true: accepted. Underflow reads as 0 and integers beyond 64 bits as doubles;
  // overflow, invalid UTF-8 (an encoded surrogate included), other encodings, a
  // byte-order mark and 500 nested arrays (beyond 127) are refused. A lone
  // surrogate escape is refused here and read as U+FFFD by the status document.
  const std::set<std::string> lone_surrogate_escapes = {
      "i_object_key_lone_2nd_surrogate.json",
      "i_string_1st_surrogate_but_2nd_missing.json",
      "i_string_1st_valid_surrogate_2nd_invalid.json",
      "i_string_incomplete_surrogate_and_escape_valid.json",
      "i_string_incomplete_surrogate_pair.json",
      "i_string_incomplete_surrogates_escape_valid.json",
      "i_string_invalid_lonely_surrogate.json",
      "i_string_invalid_surrogate.json",
      "i_string_inverted_surrogates_U+1D11E.json",
      "i_string_lone_second_surrogate.json",
  };
  const std::map<std::string, bool> decisions = {
      {"i_number_double_huge_neg_exp.json", true},
      {"i_number_huge_exp.json", false},
      {"i_number_neg_int_huge_exp.json", false},
      {"i_number_pos_double_huge_exp.json", false},
      {"i_number_real_neg_overflow.json", false},
      {"i_number_real_pos_overflow.json", false},
      {"i_number_real_underflow.json", true},
      {"i_number_too_big_neg_int.json", true},
      {"i_number_too_big_pos_int.json", true},
      {"i_number_very_big_negative_int.json", true},
      {"i_object_key_lone_2nd_surrogate.json", false},
      {"i_string_1st_surrogate_but_2nd_missing.json", false},
      {"i_string_1st_valid_surrogate_2nd_invalid.json", false},
      {"i_string_UTF-16LE_with_BOM.json", false},
      {"i_string_UTF-8_invalid_sequence.json", false},
      {"i_string_UTF8_surrogate_U+D800.json", false},
      {"i_string_incomplete_surrogate_and_escape_valid.json", false},
      {"i_string_incomplete_surrogate_pair.json", false},
      {"i_string_incomplete_surrogates_escape_valid.json", false},
      {"i_string_invalid_lonely_surrogate.json", false},
      {"i_string_invalid_surrogate.json", false},
      {"i_string_invalid_utf-8.json", false},
      {"i_string_inverted_surrogates_U+1D11E.json", false},
      {"i_string_iso_latin_1.json", false},
      {"i_string_lone_second_surrogate.json", false},
      {"i_string_lone_utf8_continuation_byte.json", false},
      {"i_string_not_in_unicode_range.json", false},
      {"i_string_overlong_sequence_2_bytes.json", false},
      {"i_string_overlong_sequence_6_bytes.json", false},
      {"i_string_overlong_sequence_6_bytes_null.json", false},
      {"i_string_truncated-utf-8.json", false},
      {"i_string_utf16BE_no_BOM.json", false},
      {"i_string_utf16LE_no_BOM.json", false},
      {"i_structure_500_nested_arrays.json", false},
      {"i_structure_UTF-8_BOM_empty_object.json", false},
  };
  const auto cases = cases_with_prefix(dir, "i_");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decision = decisions.find(c.name);
    ASSERT_NE(decision, decisions.end()) << "no decision for this case";
    EXPECT_EQ(accepted(c.bytes, LoneSurrogates::kRefuse), decision->second);
    EXPECT_EQ(accepted(c.bytes, LoneSurrogates::kReplace),
              decision->second || lone_surrogate_escapes.contains(c.name));
  }
}

TEST(JsonConformance, SkippingAgreesWithParsingUpToDepthAndNumberRange) {
  OKAPI_REQUIRE_SUITE(dir);
  // skip_value has no depth limit, never converts numbers and never pairs up
  // surrogate escapes; with those out of the way (a lone surrogate read as
  // U+FFFD, as the status document reads it) it must accept exactly what
  // parsing accepts.
  for (const char* prefix : {"y_", "n_", "i_"}) {
    for (const auto& c : cases_with_prefix(dir, prefix)) {
      SCOPED_TRACE(c.name);
      if (!is_valid_utf8(c.bytes)) continue;
      const auto parsed = JsonValue::parse(c.bytes, 1'000'000, LoneSurrogates::kReplace);
      if (!parsed && parsed.error().message == "number out of range") continue;
      JsonReader reader(c.bytes);
      auto skipped = reader.skip_value();
      if (skipped) skipped = reader.finish();
      EXPECT_EQ(skipped.has_value(), parsed.has_value());
    }
  }
}

}  // namespace
}  // namespace okapi
