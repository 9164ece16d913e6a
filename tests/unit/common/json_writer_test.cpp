#include "common/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "common/json_value.h"

namespace okapi {
namespace {

std::string written_string(std::string_view value) {
  std::string out;
  append_json_string(out, value);
  return out;
}

std::string written_double(double value) {
  std::string out;
  append_json_double(out, value);
  return out;
}

TEST(JsonWriterStrings, EscapesOnlyWhatJsonRequires) {
  struct Row {
    std::string_view value;
    std::string_view written;
  };
  const Row rows[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\work", R"("C:\\work")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string_view("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x1b[0m", R"("\u001b[0m")"},
      {"\x7f", "\"\x7f\""},
      {"a/b", "\"a/b\""},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
       "\"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\""},
      {"\xE2\x80\xAE\xF0\x9F\x98\x80", "\"\xE2\x80\xAE\xF0\x9F\x98\x80\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.value)));
    const std::string written = written_string(row.value);
    EXPECT_EQ(written, row.written);
    JsonReader reader(written);
    EXPECT_EQ(reader.read_string().value(), row.value);
  }
}

TEST(JsonWriterNumbers, ShortestFormWithAFractionOnIntegralValues) {
  struct Row {
    double value;
    std::string_view written;
  };
  const Row rows[] = {
      {42, "42.0"},
      {42.5, "42.5"},
      {-3, "-3.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {100, "100.0"},
      {1700000000, "1700000000.0"},
      {1700000000123, "1700000000123.0"},
      {99.99999999999999, "99.99999999999999"},
      {1e-5, "0.00001"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {12345678901234567e1, "123456789012345664.0"},  // to_chars finds fixed shorter here
      {1.5e17, "1.5e+17"},
      {1e-6, "1e-06"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    EXPECT_EQ(written_double(row.value), row.written);
  }
}

TEST(JsonWriterNumbers, EveryFiniteDoubleReadsBackIdentical) {
  std::vector<double> values = {
      0.1,
      1e300,
      -1e300,
      5e-324,
      2.2250738585072014e-308,
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      1e16,
      9007199254740993.0,
      123456789.123456789,
      1e21,
      1e22,
      1e23,
      0.000009999999999999999,
      1e-5,
  };
  std::mt19937_64 random(20261216);
  while (values.size() < 20000) {
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const double value : values) {
    const std::string written = written_double(value);
    const auto read = JsonValue::parse(written);
    ASSERT_TRUE(read.has_value()) << written << ": " << read.error().text();
    ASSERT_EQ(read->as_number()->form, JsonNumber::Form::Double) << written;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(read->as_number()->d),
              std::bit_cast<std::uint64_t>(value))
        << written;
  }
}

TEST(JsonWriter, WritesACompactRecordWithCommasInTheRightPlaces) {
  JsonWriter writer;
  writer.begin_object();
  writer.key("model");
  writer.string("Op\"us");
  writer.key("cwd");
  writer.null();
  writer.key("list");
  writer.begin_array();
  writer.number(1);
  writer.begin_object();
  writer.key("ok");
  writer.boolean(true);
  writer.end_object();
  writer.begin_array();
  writer.end_array();
  writer.boolean(false);
  writer.end_array();
  writer.key("empty");
  writer.begin_object();
  writer.end_object();
  writer.key("updatedAtMs");
  writer.unsigned_integer(18446744073709551615ull);
  writer.end_object();
  const std::string expected =
      R"({"model":"Op\"us","cwd":null,"list":[1.0,{"ok":true},[],false],"empty":{},)"
      R"("updatedAtMs":18446744073709551615})";
  EXPECT_EQ(writer.text(), expected);
  EXPECT_TRUE(JsonValue::parse(writer.text()).has_value());
  EXPECT_EQ(writer.take(), expected);
}

}  // namespace
}  // namespace okapi
