// The rules every record is read by: document level, value types, the two
// record forms, enumerations, maps, optional values and the nesting limit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "config/config.h"
#include "config_rows.h"

namespace okapi {
namespace {

using config_test::expect_rows;
using config_test::Row;

std::string nested_arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ConfigDocument, EmptyObjectAndEmptyArrayAreTheDefaults) {
  for (const char* text : {"{}", "[]", " \t\r\n{ }\n\r\t "}) {
    SCOPED_TRACE(text);
    auto config = read_config_document(text);
    ASSERT_TRUE(config.has_value()) << config.error().message;
    EXPECT_EQ(*config, default_config());
  }
}

TEST(ConfigDocument, DocumentLevel) {
  const Row rows[] = {
      {"{}x", "trailing characters"},
      {"{} {}", "trailing characters"},
      {"", "EOF while parsing a value"},
      {"\xEF\xBB\xBF{}", "expected value"},  // the caller removes a byte-order mark
      {"null", "invalid type: null, expected struct Config"},
      {"5", "invalid type: integer `5`, expected struct Config"},
      {"\"{}\"", "invalid type: string \"{}\", expected struct Config"},
      {"{", "EOF while parsing an object"},
      {"{\"version\" 1}", "expected `:`"},
      {"{\"version\":1,}", "trailing comma"},
      {"{\"version\":1 \"language\":\"ru\"}", "expected `,` or `}`"},
      {"[2, \"ru\"]", "",
       [](const Config& c) {
         Config expected = default_config();
         expected.version = 2;
         expected.language = UiLanguage::Russian;
         EXPECT_EQ(c, expected);
       }},
      {R"([1,"en",{},"s",[],"p",[],{},{},{},{},true,false,{}])", "",
       [](const Config& c) { EXPECT_EQ(c.color_scheme, "s"); }},
      {R"([1,"en",{},"s",[],"p",[],{},{},{},{},true,false,{},1])", "trailing characters"},
      {R"([1,"en",{},"s",[],"p",[],{},{},{},{},true,false,{},])", "trailing comma"},
  };
  expect_rows(rows);
}

TEST(ConfigDocument, ErrorCarriesLineAndColumnWhereReadingStopped) {
  auto result = read_config_document("{\n  \"font\": {\n    \"size\": \"big\"\n  }\n}");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "invalid type: string \"big\", expected f32");
  EXPECT_EQ(result.error().line, 3U);
  EXPECT_EQ(result.error().column, 17U);  // after the closing quote of "big"
}

TEST(ConfigDocument, ErrorPositions) {
  const struct {
    std::string_view document;
    std::uint32_t line;
    std::uint32_t column;
  } rows[] = {
      {"", 1, 0},
      {"null", 1, 4},
      {"{}\n\n  x", 3, 3},
      {"{\"version\":1,\n\"version\":2}", 2, 10},
      {"{\"profiles\":[[\"i\"]]}", 1, 18},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.document);
    auto result = read_config_document(row.document);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().line, row.line) << result.error().message;
    EXPECT_EQ(result.error().column, row.column) << result.error().message;
  }
}

TEST(ConfigMapping, ScalarTypes) {
  const Row rows[] = {
      // unsigned 32-bit
      {R"({"version":4294967295})", "", [](const Config& c) { EXPECT_EQ(c.version, 4294967295U); }},
      {R"({"version":0})", "", [](const Config& c) { EXPECT_EQ(c.version, 0U); }},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"version":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {R"({"version":1e2})", "invalid type: floating point `100.0`, expected u32"},
      {R"({"version":"1"})", "invalid type: string \"1\", expected u32"},
      {R"({"version":null})", "invalid type: null, expected u32"},
      // unsigned 64-bit
      {R"({"terminal":{"scrollback":18446744073709551615}})", "",
       [](const Config& c) {
         EXPECT_EQ(c.terminal.scrollback, std::numeric_limits<std::uint64_t>::max());
       }},
      {R"({"terminal":{"scrollback":18446744073709551616}})", "expected u64"},
      {R"({"terminal":{"scrollback":-1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"terminal":{"scrollback":2.5}})", "invalid type: floating point `2.5`, expected u64"},
      // booleans: nothing but true and false
      {R"({"restoreSession":false})", "", [](const Config& c) { EXPECT_FALSE(c.restore_session); }},
      {R"({"restoreSession":null})", "invalid type: null, expected a boolean"},
      {R"({"restoreAgents":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"restoreAgents":"true"})", "invalid type: string \"true\", expected a boolean"},
      // strings, escapes resolved
      {R"({"defaultProfile":""})", "", [](const Config& c) { EXPECT_EQ(c.default_profile, ""); }},
      {R"({"defaultProfile":"a\"b\\c\u00e9\ud83d\ude00"})", "",
       [](const Config& c) { EXPECT_EQ(c.default_profile, "a\"b\\c\xC3\xA9\xF0\x9F\x98\x80"); }},
      {R"({"defaultProfile":5})", "invalid type: integer `5`, expected a string"},
      {R"({"colorScheme":["x"]})", "invalid type: sequence, expected a string"},
      {R"({"colorScheme":{"x":1}})", "invalid type: map, expected a string"},
      {"{\"colorScheme\":\"a\x01\"}", "control character"},
      {R"({"colorScheme":"\q"})", "invalid escape"},
      {R"({"colorScheme":"\ud800"})", "lone surrogate"},
      // 32-bit float: any number, nearest float, infinity beyond range
      {R"({"font":{"size":14}})", "", [](const Config& c) { EXPECT_EQ(c.font.size, 14.0F); }},
      {R"({"font":{"size":0.1}})", "", [](const Config& c) { EXPECT_EQ(c.font.size, 0.1F); }},
      {R"({"font":{"size":-3}})", "", [](const Config& c) { EXPECT_EQ(c.font.size, -3.0F); }},
      {R"({"font":{"size":3.4028235e38}})", "",
       [](const Config& c) { EXPECT_EQ(c.font.size, std::numeric_limits<float>::max()); }},
      {R"({"font":{"size":3.4028236e38}})", "",
       [](const Config& c) { EXPECT_EQ(c.font.size, std::numeric_limits<float>::infinity()); }},
      {R"({"font":{"size":1e39}})", "",
       [](const Config& c) { EXPECT_EQ(c.font.size, std::numeric_limits<float>::infinity()); }},
      {R"({"font":{"size":-1e39}})", "",
       [](const Config& c) { EXPECT_EQ(c.font.size, -std::numeric_limits<float>::infinity()); }},
      {R"({"font":{"size":1e-50}})", "", [](const Config& c) { EXPECT_EQ(c.font.size, 0.0F); }},
      {R"({"font":{"size":1e400}})", "number out of range"},
      {R"({"font":{"size":"14"}})", "invalid type: string \"14\", expected f32"},
      {R"({"font":{"size":null}})", "invalid type: null, expected f32"},
  };
  expect_rows(rows);
}

TEST(ConfigMapping, RecordForms) {
  const Row rows[] = {
      // object form: any order, unknown members skipped, absent keys defaulted
      {R"({"terminal":{"bell":"visual","scrollback":7,"zzz":[1,{"a":null}]}})", "",
       [](const Config& c) {
         TerminalConfig expected;
         expected.bell = BellMode::Visual;
         expected.scrollback = 7;
         EXPECT_EQ(c.terminal, expected);
       }},
      {R"({"unknown":{"deep":[1,2,{"x":null,"y":[true,false,"s",-0.5e-3]}]},"version":3})", "",
       [](const Config& c) { EXPECT_EQ(c.version, 3U); }},
      {R"({"unknown":[}})", "expected"},
      // an unknown member's escapes are checked for their hex digits, not for pairing
      {R"({"language":"ru","zzz":"\ud800"})", "",
       [](const Config& c) { EXPECT_EQ(c.language, UiLanguage::Russian); }},
      {R"({"terminal":{"zzz":{"\udc00":["\ud800\u0041"]},"scrollback":7}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.scrollback, 7U); }},
      {R"({"zzz":"\ud80"})", "invalid escape"},
      // a member that is read keeps the strict rule, its name included
      {R"({"language":"\ud800"})", "lone surrogate"},
      {R"({"\ud800":1})", "lone surrogate"},
      {R"({"hotkeys":{"\ud800":[]}})", "lone surrogate"},
      {R"({"unknown":01})", "invalid number"},
      {R"({"Version":3})", "", [](const Config& c) { EXPECT_EQ(c.version, 1U); }},
      {R"({"version ":3})", "", [](const Config& c) { EXPECT_EQ(c.version, 1U); }},
      {R"({"\u0076ersion":7})", "", [](const Config& c) { EXPECT_EQ(c.version, 7U); }},
      {R"({"version":1,"\u0076ersion":2})", "duplicate field `version`"},
      {R"({"language":"en","language":"en"})", "duplicate field `language`"},
      {R"({"claudeStatus":{"declinedCommand":null,"declinedCommand":"x"}})",
       "duplicate field `declinedCommand`"},
      // a key repeated in a different object is not a duplicate
      {R"({"font":{"size":9},"terminal":{"cursor":{"blink":true}},"quota":{"enabled":true}})", "",
       [](const Config& c) {
         EXPECT_EQ(c.font.size, 9.0F);
         EXPECT_TRUE(c.terminal.cursor.blink);
         EXPECT_TRUE(c.quota.enabled);
       }},
      // a record given as anything but an object or array
      {R"({"terminal":null})", "invalid type: null, expected struct TerminalConfig"},
      {R"({"font":12})", "invalid type: integer `12`, expected struct FontConfig"},
      {R"({"font":"Consolas"})", "invalid type: string \"Consolas\", expected struct FontConfig"},
      {R"({"claudeStatus":true})",
       "invalid type: boolean `true`, expected struct ClaudeStatusConfig"},
      // array form: fields in declaration order, the rest defaulted
      {R"({"terminal":[1000]})", "",
       [](const Config& c) {
         TerminalConfig expected;
         expected.scrollback = 1000;
         EXPECT_EQ(c.terminal, expected);
       }},
      {R"({"terminal":[1,["bar",true],"menu",false,false,true,"",{"visual":null}]})", "",
       [](const Config& c) {
         EXPECT_EQ(c.terminal.cursor, (CursorConfig{CursorShape::Bar, true}));
         EXPECT_EQ(c.terminal.right_click, RightClickAction::Menu);
         EXPECT_FALSE(c.terminal.paste_on_middle_click);
         EXPECT_FALSE(c.terminal.copy_on_select);
         EXPECT_TRUE(c.terminal.allow_osc52);
         EXPECT_EQ(c.terminal.word_separators, "");
         EXPECT_EQ(c.terminal.bell, BellMode::Visual);
       }},
      {R"({"terminal":[1,{},"menu",false,false,true,"","off",null]})", "trailing characters"},
      {R"({"terminal":[1,]})", "trailing comma"},
      {R"({"terminal":[null]})", "invalid type: null, expected u64"},
      // required fields
      {R"({"profiles":[{"name":"n","command":"c"}]})", "missing field `id`"},
      {R"({"profiles":[["i","n"]]})",
       "invalid length 2, expected struct ProfileConfig with 6 elements"},
      {R"({"profiles":[[]]})", "invalid length 0, expected struct ProfileConfig with 6 elements"},
      {R"({"customColorSchemes":[{}]})", "missing field `name`"},
  };
  expect_rows(rows);
}

TEST(ConfigMapping, Enumerations) {
  const Row rows[] = {
      {R"({"terminal":{"cursor":{"shape":"bar"}}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.cursor.shape, CursorShape::Bar); }},
      {R"({"terminal":{"cursor":{"shape":{"underline":null}}}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.cursor.shape, CursorShape::Underline); }},
      {R"({"terminal":{"cursor":{"shape":{ "bar" : null }}}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.cursor.shape, CursorShape::Bar); }},
      {R"({"terminal":{"cursor":{"shape":"Bar"}}})",
       "unknown variant `Bar`, expected one of `block`, `bar`, `underline`"},
      {R"({"terminal":{"cursor":{"shape":{"Bar":null}}}})", "unknown variant `Bar`"},
      {R"({"terminal":{"cursor":{"shape":{"bar":true}}}})",
       "invalid type: boolean `true`, expected unit"},
      {R"({"terminal":{"cursor":{"shape":{"bar":null,"block":null}}}})", "expected value"},
      {R"({"terminal":{"cursor":{"shape":{}}}})", "expected value"},
      {R"({"terminal":{"cursor":{"shape":null}}})", "expected value"},
      {R"({"terminal":{"cursor":{"shape":0}}})", "expected value"},
      {R"({"terminal":{"cursor":{"shape":["bar"]}}})", "expected value"},
      {R"({"terminal":{"rightClick":"menu"}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.right_click, RightClickAction::Menu); }},
      {R"({"terminal":{"rightClick":"paste"}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.right_click, RightClickAction::Paste); }},
      {R"({"terminal":{"rightClick":"contextmenu"}})",
       "unknown variant `contextmenu`, expected one of `clipboard`, `paste`, `menu`"},
      {R"({"terminal":{"bell":"visual"}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.bell, BellMode::Visual); }},
      {R"({"terminal":{"bell":"audible"}})",
       "unknown variant `audible`, expected `off` or `visual`"},
      {R"({"terminal":{"bell":"none"}})", "unknown variant `none`"},
  };
  expect_rows(rows);
}

TEST(ConfigMapping, LanguageHasOneSpellingAndACatchAll) {
  auto language_is = [](UiLanguage expected) {
    return [expected](const Config& c) { EXPECT_EQ(c.language, expected); };
  };
  const Row rows[] = {
      {R"({"language":"ru"})", "", language_is(UiLanguage::Russian)},
      {R"({"language":"\u0072u"})", "", language_is(UiLanguage::Russian)},
      {R"({"language":"RU"})", "", language_is(UiLanguage::English)},
      {R"({"language":"ru "})", "", language_is(UiLanguage::English)},
      {R"({"language":"ru-RU"})", "", language_is(UiLanguage::English)},
      {R"({"language":"en"})", "", language_is(UiLanguage::English)},
      {R"({"language":""})", "", language_is(UiLanguage::English)},
      {R"({"language":{"ru":null}})", "", language_is(UiLanguage::Russian)},
      {R"({"language":{"de":null}})", "", language_is(UiLanguage::English)},
      {R"({"language":{"ru":"x"}})", "invalid type: string \"x\", expected unit"},
      {R"({"language":{"ru":null,"en":null}})", "expected value"},
      {R"({"language":null})", "expected value"},
      {R"({"language":1})", "expected value"},
      {R"({"language":true})", "expected value"},
      {R"({"language":["ru"]})", "expected value"},
  };
  expect_rows(rows);
}

TEST(ConfigMapping, MapsAreOrderedByKeyBytesAndTheLaterDuplicateWins) {
  auto config = read_config_document(
      R"({"hotkeys":{"b":["1"],"a":[],"B":["2"],"":["3"],"\u00e9":["4"],"b":["5","6"]}})");
  ASSERT_TRUE(config.has_value()) << config.error().message;
  const Hotkeys expected = {
      {"", {"3"}}, {"B", {"2"}}, {"a", {}}, {"b", {"5", "6"}}, {"\xC3\xA9", {"4"}}};
  EXPECT_EQ(config->hotkeys, expected);
  std::string order;
  for (const auto& [name, keys] : config->hotkeys) order += name.empty() ? "_" : name;
  EXPECT_EQ(order, "_Bab\xC3\xA9");
}

TEST(ConfigMapping, ListsAndMapsTakeOnlyTheirJsonKind) {
  const Row rows[] = {
      {R"({"hotkeys":null})", "invalid type: null, expected a map"},
      {R"({"hotkeys":[]})", "invalid type: sequence, expected a map"},
      {R"({"hotkeys":{"copy":"ctrl+c"}})", "invalid type: string \"ctrl+c\", expected a sequence"},
      {R"({"hotkeys":{"copy":[1]}})", "invalid type: integer `1`, expected a string"},
      {R"({"profiles":null})", "invalid type: null, expected a sequence"},
      {R"({"customColorSchemes":{}})", "invalid type: map, expected a sequence"},
      {R"({"profiles":[]})", "", [](const Config& c) { EXPECT_TRUE(c.profiles.empty()); }},
  };
  expect_rows(rows);
}

TEST(ConfigMapping, OpenContainerLimitCountsTheDocumentItself) {
  // The document object and claudeStatus are two open containers: 125 more make 127.
  auto with_previous = [](const std::string& value) {
    return R"({"claudeStatus":{"previousStatusLine":)" + value + "}}";
  };
  const Row rows[] = {
      {with_previous(nested_arrays(125)), "",
       [](const Config& c) { EXPECT_TRUE(c.claude_status.previous_status_line.has_value()); }},
      {with_previous(nested_arrays(126)), "recursion limit exceeded"},
      // records count as well: the array form of Config and claudeStatus
      {"[1,\"en\",{},\"s\",[],\"p\",[],{},{},[false,null," + nested_arrays(125) + "]]", ""},
      {"[1,\"en\",{},\"s\",[],\"p\",[],{},{},[false,null," + nested_arrays(126) + "]]",
       "recursion limit exceeded"},
      // skipped values are not limited
      {R"({"unknown":)" + nested_arrays(1000) + R"(,"version":4})", "",
       [](const Config& c) { EXPECT_EQ(c.version, 4U); }},
      {R"({"claudeStatus":{"unknown":)" + nested_arrays(100000) + "}}", ""},
      {R"({"unknown":)" + std::string(1000, '[') + std::string(999, ']') + "}}", "expected"},
  };
  expect_rows(rows);
}

}  // namespace
}  // namespace okapi
