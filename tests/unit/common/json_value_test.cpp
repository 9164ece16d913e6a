#include "common/json_value.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_data.h"

namespace okapi {
namespace {

std::string member_names(const JsonValue& value) {
  std::string names;
  for (const auto& [name, member] : *value.as_object()) names += name + ";";
  return names;
}

TEST(JsonValueDuplicates, ReplaceKeepsTheFirstPlaceAndTheLastValue) {
  const auto value = JsonValue::parse(R"({"a":1,"b":2,"a":{"x":true},"c":3,"b":null})");
  ASSERT_TRUE(value.has_value()) << value.error().text();
  EXPECT_EQ(member_names(*value), "a;b;c;");
  EXPECT_EQ(value->pointer("/a/x")->kind(), JsonKind::True);
  EXPECT_TRUE(value->member("b")->is_null());
}

TEST(JsonValueDuplicates, ReplaceWorksInLargeObjects) {
  // Past the pairwise check: 40 names, each written twice, the second time with its index.
  std::string text = "{";
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) {
      text += "\"k" + std::to_string(i) + "\":" + std::to_string(round * 100 + i) + ",";
    }
  }
  text += "\"last\":0}";
  const auto value = JsonValue::parse(text);
  ASSERT_TRUE(value.has_value()) << value.error().text();
  const auto& members = *value->as_object();
  ASSERT_EQ(members.size(), 41u);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(members[i].first, "k" + std::to_string(i));
    EXPECT_EQ(members[i].second.as_number()->u, static_cast<std::uint64_t>(100 + i));
  }
  EXPECT_EQ(members[40].first, "last");
}

TEST(JsonValueDuplicates, KeepAllKeepsDocumentOrderAndMemberFindsTheLast) {
  JsonReader reader(R"({"b":1,"a":2,"b":3})");
  const auto value = JsonValue::read(reader, JsonValue::Duplicates::kKeepAll);
  ASSERT_TRUE(value.has_value()) << value.error().text();
  EXPECT_EQ(member_names(*value), "b;a;b;");
  EXPECT_EQ(value->member("b")->as_number()->u, 3u);
  EXPECT_EQ(value->member("c"), nullptr);
}

TEST(JsonValuePointer, FollowsMembersAndIndexesAndFailsOnAnyBadStep) {
  const auto doc = JsonValue::parse(R"({
    "model": {"display_name": "Opus"},
    "a/b": 1, "m~n": 2, "s": "text",
    "arr": [10, {"x": "y"}],
    "": {"": 5}
  })");
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  struct Row {
    std::string_view pointer;
    const char* expected;  // the string or number found, or nullptr for none
  };
  const Row rows[] = {
      {"/model/display_name", "Opus"},
      {"/model/missing", nullptr},
      {"/missing/display_name", nullptr},
      {"/s/x", nullptr},  // a string in the middle of the path
      {"/Model/display_name", nullptr},
      {"/a~1b", "1"},
      {"/m~0n", "2"},
      {"/m~n", nullptr},
      {"/m~2n", nullptr},
      {"/arr/0", "10"},
      {"/arr/1/x", "y"},
      {"/arr/01", nullptr},
      {"/arr/2", nullptr},
      {"/arr/-", nullptr},
      {"/arr/+1", nullptr},
      {"//", "5"},
      {"model", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pointer));
    const JsonValue* found = doc->pointer(row.pointer);
    if (row.expected == nullptr) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    if (const auto* text = found->as_string()) {
      EXPECT_EQ(*text, row.expected);
    } else {
      ASSERT_NE(found->as_number(), nullptr);
      EXPECT_EQ(std::to_string(found->as_number()->u), row.expected);
    }
  }
  EXPECT_EQ(doc->pointer(""), &*doc);
}

TEST(JsonValueParse, BuildsEveryKind) {
  const auto value = JsonValue::parse(" [null, true, false, -3, 42.5, \"x\", [], {}] ");
  ASSERT_TRUE(value.has_value()) << value.error().text();
  const auto& items = *value->as_array();
  const JsonKind kinds[] = {JsonKind::Null,   JsonKind::True,   JsonKind::False, JsonKind::Number,
                            JsonKind::Number, JsonKind::String, JsonKind::Array, JsonKind::Object};
  ASSERT_EQ(items.size(), std::size(kinds));
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].kind(), kinds[i]) << i;
  EXPECT_EQ(items[3].as_number()->i, -3);
  EXPECT_EQ(items[4].as_number()->d, 42.5);
  EXPECT_EQ(items[1].as_string(), nullptr);
  EXPECT_TRUE(*items[1].as_bool());
}

TEST(JsonValueParse, ReadsTheSampleStatusDocument) {
  OKAPI_REQUIRE_SHARED_TESTDATA(dir);
  const auto text = testing_support::read_whole_file(dir + "/status-sample.json");
  ASSERT_TRUE(text.has_value());
  const auto doc = JsonValue::parse(*text);
  ASSERT_TRUE(doc.has_value()) << doc.error().text();
  ASSERT_NE(doc->pointer("/model/display_name"), nullptr);
  EXPECT_EQ(*doc->pointer("/model/display_name")->as_string(), "Opus");
  ASSERT_NE(doc->pointer("/workspace/current_dir"), nullptr);
  EXPECT_EQ(*doc->pointer("/workspace/current_dir")->as_string(), "C:\\work\\okapi");
}

}  // namespace
}  // namespace okapi
