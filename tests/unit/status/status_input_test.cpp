#include "status/status_input.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_data.h"

namespace okapi {
namespace {

StatusInput read_ok(std::string_view text) {
  auto input = read_status_input(text);
  EXPECT_TRUE(input) << (input ? "" : input.error().text());
  return input ? *input : StatusInput{};
}

std::string nested_arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(ReadStatusInput, SharedSampleDocument) {
  OKAPI_REQUIRE_SHARED_TESTDATA(dir);
  const auto text = testing_support::read_whole_file(dir + "/status-sample.json");
  ASSERT_TRUE(text);
  StatusInput expected;
  expected.model = "Opus";
  expected.cwd = "C:\\work\\okapi";
  expected.context_pct = 73.4;
  expected.five_hour_pct = 91;
  expected.five_hour_resets_at = 1767225600;
  expected.seven_day_pct = 12;
  expected.agent = "security-reviewer";
  EXPECT_EQ(read_ok(*text), expected);
}

TEST(ReadStatusInput, DocumentsThatAreNotOneJsonValueFail) {
  const std::string rows[] = {
      "",
      "   ",
      "{} x",
      "{}{}",
      "\xEF\xBB\xBF{}",  // a byte-order mark is not white space
      "{\"a\":1,}",
      "{\"context_window\":{\"used_percentage\":1e400}}",
      "{\"elsewhere\":[1e400]}",  // out of range even where nobody looks
      "{\"a\":\"\x01\"}",
      nested_arrays(128),
      "{\"a\":" + nested_arrays(127) + "}",
  };
  for (const auto& text : rows) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
    EXPECT_FALSE(read_status_input(text));
  }
}

TEST(ReadStatusInput, AnyTopLevelValueAndTrailingWhiteSpaceAreAccepted) {
  const std::string rows[] = {
      "{}",
      "42",
      "\"text\"",
      "null",
      "[{\"model\":{\"display_name\":\"Opus\"}}]",
      "{}\n",
      " \t\r\n{} \t\r\n",
      nested_arrays(127),
      "{\"a\":" + nested_arrays(126) + "}",
  };
  for (const auto& text : rows) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
    EXPECT_EQ(read_ok(text), StatusInput{});
  }
}

TEST(ReadStatusInput, TextFieldsTakeStringsOnlyAndAreCleaned) {
  struct Row {
    std::string value;  // JSON text of /model/display_name and /agent/name
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"\"Opus\"", "Opus"},
      {"null", std::nullopt},
      {"5", std::nullopt},
      {"true", std::nullopt},
      {"{\"x\":\"Opus\"}", std::nullopt},
      {"[\"Opus\"]", std::nullopt},
      {"\"\\u0007\\u200b\"", std::nullopt},
      {"\"A\\u200bB\"", "AB"},
      {"\" a\\tb \"", " ab "},
      {"\"" + repeat("x", 300) + "\"", repeat("x", 256)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    const auto in = read_ok("{\"model\":{\"display_name\":" + row.value +
                            "},\"agent\":{\"name\":" + row.value + "}}");
    EXPECT_EQ(in.model, row.expected);
    EXPECT_EQ(in.agent, row.expected);
  }
}

TEST(ReadStatusInput, NumberFieldsTakeNumbersOnlyAsReceived) {
  struct Row {
    std::string value;
    std::optional<double> expected;
  };
  const Row rows[] = {
      {"42", 42.0},
      {"42.5", 42.5},
      {"-3", -3.0},
      {"1e2", 100.0},
      {"150", 150.0},
      {"18446744073709551615", 18446744073709551615.0},
      {"-9223372036854775808", -9223372036854775808.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"\"42\"", std::nullopt},
      {"null", std::nullopt},
      {"false", std::nullopt},
      {"[42]", std::nullopt},
      {"{\"v\":42}", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    const auto in = read_ok("{\"context_window\":{\"used_percentage\":" + row.value +
                            "},\"rate_limits\":{\"five_hour\":{\"used_percentage\":" + row.value +
                            ",\"resets_at\":" + row.value +
                            "},\"seven_day\":{\"used_percentage\":" + row.value + "}}}");
    EXPECT_EQ(in.context_pct, row.expected);
    EXPECT_EQ(in.five_hour_pct, row.expected);
    EXPECT_EQ(in.five_hour_resets_at, row.expected);
    EXPECT_EQ(in.seven_day_pct, row.expected);
  }
}

TEST(ReadStatusInput, PathsAreExactAndCaseSensitive) {
  const std::string rows[] = {
      "{\"Model\":{\"display_name\":\"Opus\"}}",
      "{\"model\":{\"Display_Name\":\"Opus\"}}",
      "{\"model\":\"Opus\"}",
      "{\"display_name\":\"Opus\"}",
      "{\"x\":{\"model\":{\"display_name\":\"Opus\"}}}",
      "{\"model\":[{\"display_name\":\"Opus\"}]}",
      "{\"rate_limits\":{\"seven_day\":{\"resets_at\":1},\"used_percentage\":5}}",
  };
  for (const auto& text : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_ok(text), StatusInput{});
  }
}

TEST(ReadStatusInput, LaterDuplicateMembersReplaceEarlierOnes) {
  EXPECT_EQ(read_ok(R"({"model":{"display_name":"A"},"model":{"display_name":"B"}})").model, "B");
  EXPECT_EQ(read_ok(R"({"model":{"display_name":"A","display_name":"B"}})").model, "B");
  // The later member replaces the whole earlier value, not only what it repeats.
  EXPECT_EQ(read_ok(R"({"model":{"display_name":"A"},"model":{}})").model, std::nullopt);
  EXPECT_EQ(read_ok(R"({"model":{"display_name":"A"},"model":5})").model, std::nullopt);
  EXPECT_EQ(read_ok(R"({"model":{"display_name":"A","display_name":null}})").model, std::nullopt);
  const auto in = read_ok(
      R"({"rate_limits":{"five_hour":{"used_percentage":70,"resets_at":1800000000},
          "seven_day":{"used_percentage":3}},
          "rate_limits":{"five_hour":{"used_percentage":80}}})");
  EXPECT_EQ(in.five_hour_pct, 80.0);
  EXPECT_EQ(in.five_hour_resets_at, std::nullopt);
  EXPECT_EQ(in.seven_day_pct, std::nullopt);
}

TEST(ReadStatusInput, WorkingDirectoryFallsBackToCwd) {
  struct Row {
    std::string members;
    std::optional<std::string> expected;
  };
  const std::string dir_8192 = "C:/" + repeat("\xD0\x96", 8189);
  const Row rows[] = {
      {R"("workspace":{"current_dir":"C:\\work\\repo"})", "C:\\work\\repo"},
      {R"("workspace":{"current_dir":"C:\\a"},"cwd":"C:\\b")", "C:\\a"},
      {R"("workspace":{"current_dir":""},"cwd":"C:\\b")", "C:\\b"},
      {R"("workspace":{"current_dir":5},"cwd":"C:\\b")", "C:\\b"},
      {R"("workspace":"C:\\a","cwd":"C:\\b")", "C:\\b"},
      {R"("workspace":{"current_dir":"C:\\a\nb"})", std::nullopt},
      {R"("workspace":{"current_dir":"C:\\a\u0085b"},"cwd":"C:\\b")", "C:\\b"},
      {R"("workspace":{"current_dir":"C:\\a\u007fb"},"cwd":"C:\\a\u009fb")", std::nullopt},
      {R"("cwd":"C:\\x\u202Ey")", "C:\\x\xE2\x80\xAEy"},  // kept unchanged
      {R"("cwd":" C:\\spaced ")", " C:\\spaced "},
      {R"("cwd":null)", std::nullopt},
      {"\"workspace\":{\"current_dir\":\"" + dir_8192 + "\"}", dir_8192},
      {"\"workspace\":{\"current_dir\":\"" + dir_8192 + "x\"},\"cwd\":\"C:\\\\b\"", "C:\\b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.members.substr(0, 80));
    EXPECT_EQ(read_ok("{" + row.members + "}").cwd, row.expected);
  }
}

// What JavaScript's serialiser writes for an unpaired UTF-16 unit.
TEST(ReadStatusInput, LoneSurrogateEscapesDoNotCostTheDocument) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Where nothing is read, only the escape's four hex digits count.
  const std::string unread_places[] = {
      R"({"session":"\ud800","model":{"display_name":"Opus"}})",
      R"({"model":{"display_name":"Opus","id":"\udc00\ud800"}})",
      R"({"\ud800":{"x":["\udfff",{"\udbff":null}]},"model":{"display_name":"Opus"}})",
      R"({"model":{"display_name":"Opus"},"context_window":{"used_percentage":"\ud800"}})",
  };
  for (const auto& text : unread_places) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read_ok(text).model, "Opus");
  }
  // In a text that is used, each lone one becomes U+FFFD; pairs stay pairs.
  const auto in =
      read_ok(R"({"model":{"display_name":"\ud800"},"agent":{"name":"a\udc00\ud83d\ude00b\ud800"},)"
              R"("cwd":"C:\\x\udfff"})");
  EXPECT_EQ(in.model, fffd);
  EXPECT_EQ(in.agent, "a" + fffd + "\xF0\x9F\x98\x80" + "b" + fffd);
  EXPECT_EQ(in.cwd, "C:\\x" + fffd);
  // A member name with one matches no field, and a later duplicate still wins.
  EXPECT_EQ(read_ok(R"({"model\ud800":{"display_name":"A"}})").model, std::nullopt);
  EXPECT_EQ(read_ok(R"({"model":{"display_name":"\ud800"},"model":{"display_name":"B"}})").model,
            "B");
  // The rest of the string grammar still holds.
  EXPECT_FALSE(read_status_input(R"({"a":"\ud800\u12G4"})"));
  EXPECT_FALSE(read_status_input(R"({"model":{"display_name":"\ud8"}})"));
}

TEST(DirectoryText, LengthCountsCharactersNotBytes) {
  EXPECT_TRUE(is_acceptable_directory_text(repeat("\xE2\x82\xAC", 8192)));
  EXPECT_FALSE(is_acceptable_directory_text(repeat("\xE2\x82\xAC", 8193)));
  EXPECT_FALSE(is_acceptable_directory_text(""));
  EXPECT_TRUE(is_acceptable_directory_text("\xC2\xA0"));  // U+00A0 is past the C1 range
}

}  // namespace
}  // namespace okapi
