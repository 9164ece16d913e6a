#include "common/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/json_value.h"

namespace okapi {
namespace {

JsonResult<JsonNumber> number_of(std::string_view text) {
  JsonReader reader(text);
  auto number = reader.read_number();
  if (number) {
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
  }
  return number;
}

TEST(JsonReaderNumbers, IntegersStayExactUpToTheSixtyFourBitEdges) {
  using Form = JsonNumber::Form;
  struct Row {
    std::string_view text;
    Form form;
    std::uint64_t u;
    std::int64_t i;
    double d;
  };
  const Row rows[] = {
      {"0", Form::Unsigned, 0, 0, 0.0},
      {"42", Form::Unsigned, 42, 0, 42.0},
      {"18446744073709551615", Form::Unsigned, 18446744073709551615ull, 0, 18446744073709551615.0},
      {"18446744073709551616", Form::Double, 0, 0, 18446744073709551616.0},
      {"-1", Form::Signed, 0, -1, -1.0},
      {"-9223372036854775808", Form::Signed, 0, std::numeric_limits<std::int64_t>::min(),
       -9223372036854775808.0},
      {"-9223372036854775809", Form::Double, 0, 0, -9223372036854775809.0},
      // 2^53 + 1 is exact as an integer and rounds to even as a double.
      {"9007199254740993", Form::Unsigned, 9007199254740993ull, 0, 9007199254740992.0},
      {"-9007199254740993", Form::Signed, 0, -9007199254740993ll, -9007199254740992.0},
      {"100000000000000000000", Form::Double, 0, 0, 1e20},
      {"42.0", Form::Double, 0, 0, 42.0},
      {"1e2", Form::Double, 0, 0, 100.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const auto number = number_of(row.text);
    ASSERT_TRUE(number.has_value()) << number.error().text();
    EXPECT_EQ(number->form, row.form);
    if (row.form == Form::Unsigned) {
      EXPECT_EQ(number->u, row.u);
    }
    if (row.form == Form::Signed) {
      EXPECT_EQ(number->i, row.i);
    }
    EXPECT_EQ(number->d, row.d);
  }
}

TEST(JsonReaderNumbers, DoublesAreCorrectlyRoundedAndUnderflowReadsAsZero) {
  struct Row {
    std::string_view text;
    double expected;
  };
  const double max = std::numeric_limits<double>::max();
  const double min_subnormal = std::numeric_limits<double>::denorm_min();
  const Row rows[] = {
      {"0.1", 0.1},
      {"-2.5", -2.5},
      {"1.7976931348623157e308", max},
      {"1.7976931348623158e308", max},  // still rounds down to the largest double
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9e-324", min_subnormal},
      {"3e-324", min_subnormal},  // above half the smallest subnormal
      {"2e-324", 0.0},            // below it
      {"1e-400", 0.0},
      {"123.456e-789", 0.0},
      {"0.00000000000000000000000000000000000001e-400", 0.0},
      {"1E+2", 100.0},
      {"9007199254740993.0", 9007199254740992.0},
      {"0.30000000000000004", 0.30000000000000004},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    const auto number = number_of(row.text);
    ASSERT_TRUE(number.has_value()) << number.error().text();
    EXPECT_EQ(number->form, JsonNumber::Form::Double);
    EXPECT_EQ(number->d, row.expected);
  }
  const auto negative_underflow = number_of("-1e-400");
  ASSERT_TRUE(negative_underflow.has_value());
  EXPECT_EQ(negative_underflow->d, 0.0);
  EXPECT_TRUE(std::signbit(negative_underflow->d));
}

TEST(JsonReaderNumbers, BeyondTheDoubleRangeIsAnError) {
  const std::string_view texts[] = {
      "1e400",
      "-1e400",
      "1.7976931348623159e308",
      "1e+9999",
      "-123123e100000",
      "0.4e00669999999999999999999999999999999999999999999999999999999999999999999999999",
      // 400 digits
      "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0000000000000000000000000000000000000000",
  };
  for (const auto text : texts) {
    SCOPED_TRACE(std::string(text));
    const auto number = number_of(text);
    ASSERT_FALSE(number.has_value());
    EXPECT_EQ(number.error().message, "number out of range");
  }
}

TEST(JsonReaderStrings, EscapesAndSurrogatePairsResolveToUtf8) {
  JsonReader reader(R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u0416\uD83D\uDE00\u0000")");
  const auto text = reader.read_string();
  ASSERT_TRUE(text.has_value()) << text.error().text();
  EXPECT_EQ(*text, std::string("\"\\/\b\f\n\r\tA\xC3\xA9\xD0\x96\xF0\x9F\x98\x80") + '\0');
  EXPECT_TRUE(reader.finish().has_value());

  JsonReader raw("\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80\"");
  EXPECT_EQ(raw.read_string().value(),
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80");
}

TEST(JsonReaderStrings, LoneSurrogateEscapesAreRefusedOrReplacedAsTheReaderIsTold) {
  struct Row {
    std::string_view text;
    std::string_view replaced;  // what kReplace reads
  };
  const std::string_view fffd = "\xEF\xBF\xBD";
  const Row rows[] = {
      {R"("\ud800")", "\xEF\xBF\xBD"},
      {R"("\udfff")", "\xEF\xBF\xBD"},
      {R"("a\ud800b")",
       "a\xEF\xBF\xBD"
       "b"},
      {R"("\ud800\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\udc00\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"("\ud800\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // the second pairs up
      {R"("\ud800\n")", "\xEF\xBF\xBD\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    JsonReader replacing(row.text, JsonReader::kDefaultMaxDepth, LoneSurrogates::kReplace);
    const auto text = replacing.read_string();
    ASSERT_TRUE(text.has_value()) << text.error().text();
    EXPECT_EQ(*text, row.replaced);
    EXPECT_TRUE(replacing.finish().has_value());

    JsonReader refusing(row.text);
    EXPECT_EQ(refusing.read_string().error().message, "lone surrogate in hex escape");
  }
  // Member names follow the same rule, and a pair is a pair in either mode.
  const auto tree = JsonValue::parse(R"({"\udc00":"\ud83d\ude00"})", JsonReader::kDefaultMaxDepth,
                                     LoneSurrogates::kReplace);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(*tree->member(fffd)->as_string(), "\xF0\x9F\x98\x80");
  EXPECT_FALSE(JsonValue::parse(R"({"\udc00":1})").has_value());
  // A broken escape after a lone one is still an error.
  EXPECT_EQ(JsonValue::parse(R"(["\ud800\u12G4"])", JsonReader::kDefaultMaxDepth,
                             LoneSurrogates::kReplace)
                .error()
                .message,
            "invalid escape");
}

TEST(JsonReaderErrors, NameTheFaultAndWhereReadingStopped) {
  struct Row {
    std::string_view text;
    std::string_view message;
    std::uint32_t line;
    std::uint32_t column;
  };
  const Row rows[] = {
      {"", "EOF while parsing a value", 1, 0},
      {"   \n ", "EOF while parsing a value", 2, 1},
      {"[1,]", "trailing comma", 1, 4},
      {"{\"a\":1,}", "trailing comma", 1, 8},
      {"{\n  \"a\" 1}", "expected `:`", 2, 7},
      {"[1 2]", "expected `,` or `]`", 1, 4},
      {"[1}", "expected `,` or `]`", 1, 3},
      {"{\"a\":1]", "expected `,` or `}`", 1, 7},
      {"{1:2}", "key must be a string", 1, 2},
      {"{\"a\":1,2:3}", "key must be a string", 1, 8},
      {"[}", "expected value", 1, 2},
      {"[tru]", "expected ident", 1, 5},
      {"nul", "EOF while parsing a value", 1, 3},
      {"\"a\\x\"", "invalid escape", 1, 4},
      {"\"\\u12G4\"", "invalid escape", 1, 6},
      {"[\"\\uD800\"]", "lone surrogate in hex escape", 1, 9},
      {"\"\\uD800\\u0041\"", "lone surrogate in hex escape", 1, 13},
      {"\"\\uDC00\"", "lone surrogate in hex escape", 1, 7},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"\"\xC3\x28\"", "invalid unicode code point", 1, 2},
      {"\"\xED\xA0\x80\"", "invalid unicode code point", 1, 2},
      {"\"abc", "EOF while parsing a string", 1, 4},
      {"[1]x", "trailing characters", 1, 4},
      {"1 2", "trailing characters", 1, 3},
      {"\xEF\xBB\xBF{}", "expected value", 1, 1},
      {"-", "invalid number", 1, 1},
      {"-a", "invalid number", 1, 2},
      {"01", "invalid number", 1, 2},
      {"1.", "invalid number", 1, 2},
      {"1.e5", "invalid number", 1, 3},
      {"1e+", "invalid number", 1, 3},
      {"[1e400]", "number out of range", 1, 6},
      {"[1,\n2,\n", "EOF while parsing a value", 3, 0},
      {"{\"a\"", "EOF while parsing an object", 1, 4},
      {"{", "EOF while parsing an object", 1, 1},
      {"[", "EOF while parsing a list", 1, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
    const auto value = JsonValue::parse(row.text);
    ASSERT_FALSE(value.has_value());
    EXPECT_EQ(value.error().message, row.message);
    EXPECT_EQ(value.error().position.line, row.line);
    EXPECT_EQ(value.error().position.column, row.column);
  }
  EXPECT_EQ(JsonValue::parse("[1,]").error().text(), "trailing comma at line 1 column 4");
}

TEST(JsonReaderPull, PositionFollowsTheReadingAcrossLines) {
  JsonReader reader("[1,\n  22,\n\n  \"x\"]");
  ASSERT_TRUE(reader.begin_array().has_value());
  struct Expected {
    std::uint32_t line;
    std::uint32_t column;
  };
  const Expected after_each[] = {{1, 2}, {2, 4}, {4, 5}};
  for (const auto& expected : after_each) {
    ASSERT_TRUE(reader.next_element().value());
    ASSERT_TRUE(reader.skip_value().has_value());
    EXPECT_EQ(reader.position().line, expected.line);
    EXPECT_EQ(reader.position().column, expected.column);
  }
  EXPECT_FALSE(reader.next_element().value());
  EXPECT_EQ(reader.position().column, 6u);
  EXPECT_EQ(reader.error("own check").text(), "own check at line 4 column 6");
}

TEST(JsonReaderPull, WalksARecordMemberByMember) {
  JsonReader reader(
      R"( {"name":"x", "list":[1, 2], "\u0076ersion":true, "none":null, "empty":{}} )");
  ASSERT_EQ(reader.peek().value(), JsonKind::Object);
  ASSERT_TRUE(reader.begin_object().has_value());
  EXPECT_EQ(reader.depth(), 1u);
  std::string seen;
  while (true) {
    auto name = reader.next_member();
    ASSERT_TRUE(name.has_value()) << name.error().text();
    if (!*name) break;
    seen += **name + ";";
    if (**name == "name") {
      EXPECT_EQ(reader.read_string().value(), "x");
    } else if (**name == "list") {
      ASSERT_TRUE(reader.begin_array().has_value());
      std::uint64_t sum = 0;
      while (reader.next_element().value()) sum += reader.read_number()->u;
      EXPECT_EQ(sum, 3u);
    } else if (**name == "version") {
      EXPECT_TRUE(reader.read_bool().value());
    } else if (**name == "none") {
      EXPECT_TRUE(reader.read_null().has_value());
    } else {
      ASSERT_TRUE(reader.skip_value().has_value());
    }
  }
  EXPECT_EQ(seen, "name;list;version;none;empty;");
  EXPECT_EQ(reader.depth(), 0u);
  EXPECT_TRUE(reader.finish().has_value());
}

TEST(JsonReaderPull, AValueOfAnotherKindIsRefusedWithoutBeingConsumed) {
  JsonReader reader("  5");
  const auto text = reader.read_string();
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().message, "invalid type: number, expected a string");
  EXPECT_EQ(reader.read_bool().error().message, "invalid type: number, expected a boolean");
  EXPECT_EQ(reader.begin_object().error().message, "invalid type: number, expected a map");
  EXPECT_EQ(reader.read_number().value().u, 5u);

  JsonReader array("[]");
  EXPECT_EQ(array.read_null().error().message, "invalid type: sequence, expected null");
  EXPECT_EQ(array.read_number().error().message, "invalid type: sequence, expected a number");
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonReaderNesting, AllowsTheLimitAndRefusesOneMore) {
  EXPECT_TRUE(JsonValue::parse(nested_arrays(127)).has_value());
  const auto too_deep = JsonValue::parse(nested_arrays(128));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error().message, "recursion limit exceeded");
  EXPECT_EQ(too_deep.error().position.column, 128u);

  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"a\":";
  EXPECT_TRUE(JsonValue::parse(objects + "1" + std::string(127, '}')).has_value());
  EXPECT_FALSE(JsonValue::parse("[" + objects + "1" + std::string(127, '}') + "]").has_value());

  JsonReader reader("[[[]]]", 2);
  ASSERT_TRUE(reader.begin_array().has_value());
  ASSERT_TRUE(reader.next_element().value());
  ASSERT_TRUE(reader.begin_array().has_value());
  ASSERT_TRUE(reader.next_element().value());
  EXPECT_EQ(reader.begin_array().error().message, "recursion limit exceeded");
  EXPECT_EQ(reader.depth(), 2u);
}

TEST(JsonReaderSkip, SkipsAnyDepthWithoutTheLimit) {
  const std::string deep = nested_arrays(100000);
  JsonReader reader(deep);
  ASSERT_TRUE(reader.skip_value().has_value());
  EXPECT_TRUE(reader.finish().has_value());
  EXPECT_EQ(reader.depth(), 0u);

  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"k\":[";
  for (int i = 0; i < 100000; ++i) objects += "]}";
  JsonReader mixed(objects);
  EXPECT_TRUE(mixed.skip_value().has_value());

  const std::string unbalanced_text = std::string(100000, '[') + "}" + std::string(99999, ']');
  JsonReader unbalanced(unbalanced_text);
  EXPECT_EQ(unbalanced.skip_value().error().message, "expected value");
}

TEST(JsonReaderSkip, LeavesTheReaderRightAfterTheValue) {
  JsonReader reader(R"([{"a":[1,{"b":null}],"c":"x\"]"}, 7])");
  ASSERT_TRUE(reader.begin_array().has_value());
  ASSERT_TRUE(reader.next_element().value());
  ASSERT_TRUE(reader.skip_value().has_value());
  ASSERT_TRUE(reader.next_element().value());
  EXPECT_EQ(reader.read_number()->u, 7u);
  EXPECT_FALSE(reader.next_element().value());
  EXPECT_TRUE(reader.finish().has_value());
}

TEST(JsonReaderSkip, ChecksOnlyTheFourHexDigitsOfAnEscape) {
  const std::string_view accepted[] = {
      R"("\ud800")",         R"("\udc00\ud800")", R"({"\ud800":["\udfff"]})",
      R"(["\ud800\u0041"])", R"("\uD83D\uDE00")",
  };
  for (const auto text : accepted) {
    SCOPED_TRACE(std::string(text));
    JsonReader reader(text);
    EXPECT_TRUE(reader.skip_value().has_value());
    EXPECT_TRUE(reader.finish().has_value());
  }
  for (const std::string_view text : {R"("\ud80")", R"("\ud800\u")", R"("\uzzzz")"}) {
    SCOPED_TRACE(std::string(text));
    JsonReader reader(text);
    EXPECT_FALSE(reader.skip_value().has_value());
  }
}

TEST(JsonReaderSkip, RefusesWhatParsingRefuses) {
  const std::string_view texts[] = {
      "[1,]",      "{\"a\" 1}", "{\"a\":}",      "[1 2]",      "{,}",        "\"\\u12\"",
      "tru",       "[01]",      "{\"a\":1,}",    "[",          "{\"a\":1]",  "[1}",
      "{\"a\":[}", "{1:1}",     "[\"\\uD8G0\"]", "[\"\x01\"]", "[\"\xFF\"]", "-",
  };
  for (const auto text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    JsonReader reader(text);
    const auto skipped = reader.skip_value();
    ASSERT_FALSE(skipped.has_value());
    EXPECT_EQ(skipped.error().message, JsonValue::parse(text).error().message);
  }
}

}  // namespace
}  // namespace okapi
