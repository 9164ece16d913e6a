// Fields, defaults and record-specific rules of each configuration record.

#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "config_rows.h"

namespace okapi {
namespace {

using config_test::expect_rows;
using config_test::Row;

TEST(ConfigDefaults, EveryFieldHoldsItsDefault) {
  const Config c = default_config();
  EXPECT_EQ(c.version, 1U);
  EXPECT_EQ(c.language, UiLanguage::English);
  EXPECT_EQ(c.font, (FontConfig{"Consolas", 15.0F}));
  EXPECT_EQ(c.color_scheme, "\xD0\xA2\xD1\x91\xD0\xBC\xD0\xBD\xD0\xB0\xD1\x8F");  // Тёмная
  EXPECT_EQ(c.color_scheme.size(), 12U);
  EXPECT_TRUE(c.custom_color_schemes.empty());
  EXPECT_EQ(c.default_profile, "git-bash");
  EXPECT_TRUE(c.profiles.empty());
  EXPECT_EQ(c.terminal.scrollback, 25000U);
  EXPECT_EQ(c.terminal.cursor, (CursorConfig{CursorShape::Block, false}));
  EXPECT_EQ(c.terminal.right_click, RightClickAction::Clipboard);
  EXPECT_TRUE(c.terminal.paste_on_middle_click);
  EXPECT_TRUE(c.terminal.copy_on_select);
  EXPECT_FALSE(c.terminal.allow_osc52);
  EXPECT_EQ(c.terminal.word_separators, " ()[]{}'\"");
  EXPECT_EQ(c.terminal.bell, BellMode::Off);
  EXPECT_TRUE(c.hotkeys.empty());
  EXPECT_FALSE(c.claude_status.enabled);
  EXPECT_FALSE(c.claude_status.declined_command);
  EXPECT_FALSE(c.claude_status.previous_status_line);
  EXPECT_FALSE(c.claude_status.installed_command);
  EXPECT_FALSE(c.claude_status.installed_settings_path);
  EXPECT_TRUE(c.claude_status.badge);
  EXPECT_EQ(c.claude_status.line_fields, ClaudeLineFields{});
  EXPECT_EQ(c.claude_status.badge_fields, (ClaudeBadgeFields{true, true, true, true, true}));
  EXPECT_FALSE(c.quota.enabled);
  EXPECT_TRUE(c.quota.providers.empty());
  EXPECT_TRUE(c.restore_session);
  EXPECT_FALSE(c.restore_agents);
  EXPECT_FALSE(c.workspace.ai_commit_command);
  EXPECT_FALSE(c.workspace.ai_commit_model);
  EXPECT_FALSE(c.workspace.codex_chatgpt_login);
}

TEST(ConfigRecords, NestedRecordsTakeTheirDefaultsWhenEmptyOrAbsent) {
  for (const char* value : {"{}", "[]"}) {
    SCOPED_TRACE(value);
    const std::string doc = std::string(R"({"font":)") + value + R"(,"terminal":)" + value +
                            R"(,"claudeStatus":)" + value + R"(,"quota":)" + value +
                            R"(,"workspace":)" + value + "}";
    auto config = read_config_document(doc);
    ASSERT_TRUE(config.has_value()) << config.error().message;
    EXPECT_EQ(*config, default_config());
  }
}

TEST(ConfigRecords, FontAndColourSchemes) {
  const Row rows[] = {
      {R"({"font":["Cascadia Mono"]})", "",
       [](const Config& c) {
         EXPECT_EQ(c.font, (FontConfig{"Cascadia Mono", 15.0F}));
       }},
      {R"({"font":{"size":12.5}})", "",
       [](const Config& c) {
         EXPECT_EQ(c.font, (FontConfig{"Consolas", 12.5F}));
       }},
      {R"({"font":["a",10,null]})", "trailing characters"},
      {R"({"customColorSchemes":[{"name":"n","foreground":"#fff","background":"#000",)"
       R"("cursor":"red","colors":[]}]})",
       "",
       [](const Config& c) {
         ASSERT_EQ(c.custom_color_schemes.size(), 1U);
         EXPECT_EQ(c.custom_color_schemes[0], (SchemeConfig{"n", "#fff", "#000", "red", {}}));
       }},
      {R"({"customColorSchemes":[{"name":"n","foreground":"f","background":"b","colors":[]}]})",
       "missing field `cursor`"},
      {R"({"customColorSchemes":[{"foreground":"f","background":"b","cursor":"c"}]})",
       "missing field `name`"},
      {R"({"customColorSchemes":[["n","f","b","c"]]})",
       "invalid length 4, expected struct SchemeConfig with 5 elements"},
      {R"({"customColorSchemes":[["n","f","b","c",["1","not a colour"]],["m","f","b","c",[]]]})",
       "",
       [](const Config& c) {
         ASSERT_EQ(c.custom_color_schemes.size(), 2U);
         EXPECT_EQ(c.custom_color_schemes[0].colors,
                   (std::vector<std::string>{"1", "not a colour"}));
         EXPECT_EQ(c.custom_color_schemes[1].name, "m");
       }},
      {R"({"customColorSchemes":[["n","f","b","c",[],"x"]]})", "trailing characters"},
      {R"({"customColorSchemes":[["n","f","b","c","x"]]})",
       "invalid type: string \"x\", expected a sequence"},
      {R"({"customColorSchemes":[{"name":"n","foreground":"f","background":"b","cursor":"c",)"
       R"("colors":[1]}]})",
       "invalid type: integer `1`, expected a string"},
  };
  expect_rows(rows);
}

TEST(ConfigRecords, Profiles) {
  const Row rows[] = {
      {R"({"profiles":[{"id":"i","name":"n","command":"c"}]})", "",
       [](const Config& c) {
         ASSERT_EQ(c.profiles.size(), 1U);
         EXPECT_EQ(c.profiles[0], (ProfileConfig{"i", "n", "c", {}, std::nullopt, {}}));
       }},
      {R"({"profiles":[{"id":"i","name":"n"}]})", "missing field `command`"},
      {R"({"profiles":[["i","n","c"]]})", "",
       [](const Config& c) {
         EXPECT_EQ(c.profiles.at(0), (ProfileConfig{"i", "n", "c", {}, std::nullopt, {}}));
       }},
      {R"({"profiles":[["i","n","c",["-l"],"C:\\work",{"A":"1"}]]})", "",
       [](const Config& c) {
         EXPECT_EQ(c.profiles.at(0),
                   (ProfileConfig{"i", "n", "c", {"-l"}, "C:\\work", {{"A", "1"}}}));
       }},
      {R"({"profiles":[["i","n","c",[],null,{},1]]})", "trailing characters"},
      {R"({"profiles":[["i","n"]]})", "invalid length 2"},
      {R"({"profiles":[{"id":"i","name":"n","command":"c","env":{"A":"1","":"e","A":"2"}}]})", "",
       [](const Config& c) {
         const std::map<std::string, std::string> expected = {{"", "e"}, {"A", "2"}};
         EXPECT_EQ(c.profiles.at(0).env, expected);
       }},
      {R"({"profiles":[{"id":"i","name":"n","command":"c","env":[]}]})",
       "invalid type: sequence, expected a map"},
      {R"({"profiles":[{"id":"i","name":"n","command":"c","env":{"A":1}}]})",
       "invalid type: integer `1`, expected a string"},
      {R"({"profiles":[{"id":"i","name":"n","command":"c","cwd":null}]})", "",
       [](const Config& c) { EXPECT_FALSE(c.profiles.at(0).cwd.has_value()); }},
      {R"({"profiles":[{"id":"i","name":"n","command":"c","cwd":""}]})", "",
       [](const Config& c) { EXPECT_EQ(c.profiles.at(0).cwd, ""); }},
      {R"({"profiles":[{"id":"i","name":"n","command":"c","cwd":3}]})",
       "invalid type: integer `3`, expected path string"},
      {R"({"profiles":[{"id":"i","name":"n","command":"c","args":"-l"}]})",
       "invalid type: string \"-l\", expected a sequence"},
      // ids need not be unique, and nothing ties defaultProfile to a profile
      {R"({"defaultProfile":"none","profiles":[["i","n","c"],["i","n","c"]]})", "",
       [](const Config& c) { EXPECT_EQ(c.profiles.size(), 2U); }},
  };
  expect_rows(rows);
}

TEST(ConfigRecords, TerminalAndHotkeys) {
  const Row rows[] = {
      {R"({"terminal":{"scrollback":0}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.scrollback, 0U); }},
      {R"({"terminal":{"wordSeparators":""}})", "",
       [](const Config& c) { EXPECT_EQ(c.terminal.word_separators, ""); }},
      {R"({"terminal":{"cursor":["underline"]}})", "",
       [](const Config& c) {
         EXPECT_EQ(c.terminal.cursor, (CursorConfig{CursorShape::Underline, false}));
       }},
      {R"({"terminal":{"cursor":null}})", "invalid type: null, expected struct CursorConfig"},
      {R"({"terminal":{"allowOsc52":"yes"}})", "expected a boolean"},
      {R"({"hotkeys":{"newTab":[],"copy":["ctrl+c","ctrl+insert"]}})", "",
       [](const Config& c) {
         const Hotkeys expected = {{"copy", {"ctrl+c", "ctrl+insert"}}, {"newTab", {}}};
         EXPECT_EQ(c.hotkeys, expected);
       }},
  };
  expect_rows(rows);
}

TEST(ConfigRecords, ClaudeStatus) {
  auto lines_are = [](ClaudeLineFields expected) {
    return [expected](const Config& c) { EXPECT_EQ(c.claude_status.line_fields, expected); };
  };
  ClaudeLineFields no_dir;
  no_dir.dir = false;
  ClaudeLineFields no_branch;
  no_branch.branch = false;
  ClaudeLineFields seventh_off;
  seventh_off.agent = false;
  const Row rows[] = {
      {R"({"claudeStatus":{"lineFields":{"dir":false}}})", "", lines_are(no_dir)},
      {R"({"claudeStatus":{"lineFields":{"cwd":false}}})", "", lines_are({})},
      {R"({"claudeStatus":{"lineFields":{"branch":false}}})", "", lines_are(no_branch)},
      {R"({"claudeStatus":{"lineFields":[true,false]}})", "", lines_are(no_dir)},
      {R"({"claudeStatus":{"lineFields":[true,true,true,true,true,true,false]}})", "",
       lines_are(seventh_off)},
      {R"({"claudeStatus":{"lineFields":[true,true,true,true,true,true,true,true]}})",
       "trailing characters"},
      {R"({"claudeStatus":{"lineFields":{"model":0}}})",
       "invalid type: integer `0`, expected a boolean"},
      {R"({"claudeStatus":{"lineFields":{"fiveHour":false,"sevenDay":false}}})", "",
       [](const Config& c) {
         EXPECT_FALSE(c.claude_status.line_fields.five_hour);
         EXPECT_FALSE(c.claude_status.line_fields.seven_day);
         EXPECT_TRUE(c.claude_status.line_fields.agent);
       }},
      {R"({"claudeStatus":{"badgeFields":{"dir":false,"branch":false,"fiveHour":false}}})", "",
       [](const Config& c) {
         EXPECT_EQ(c.claude_status.badge_fields,
                   (ClaudeBadgeFields{true, true, false, true, true}));
       }},
      {R"({"claudeStatus":{"badgeFields":[true,true,true,true,false]}})", "",
       [](const Config& c) { EXPECT_FALSE(c.claude_status.badge_fields.agent); }},
      {R"({"claudeStatus":{"badgeFields":[true,true,true,true,true,true]}})",
       "trailing characters"},
      {R"({"claudeStatus":{"enabled":true,"declinedCommand":null,"installedCommand":"",)"
       R"("installedSettingsPath":"C:\\x\\settings.json","badge":false}})",
       "",
       [](const Config& c) {
         EXPECT_TRUE(c.claude_status.enabled);
         EXPECT_FALSE(c.claude_status.declined_command.has_value());
         EXPECT_EQ(c.claude_status.installed_command, "");
         EXPECT_EQ(c.claude_status.installed_settings_path, "C:\\x\\settings.json");
         EXPECT_FALSE(c.claude_status.badge);
       }},
      {R"({"claudeStatus":{"enabled":null}})", "invalid type: null, expected a boolean"},
      {R"({"claudeStatus":{"badge":null}})", "invalid type: null, expected a boolean"},
      {R"({"claudeStatus":{"installedSettingsPath":5}})", "expected path string"},
      {R"({"claudeStatus":{"declinedCommand":false}})", "expected a string"},
      {R"({"claudeStatus":{"previousStatusLine":null}})", "",
       [](const Config& c) { EXPECT_FALSE(c.claude_status.previous_status_line.has_value()); }},
      {R"({"claudeStatus":{"previousStatusLine":5}})", "",
       [](const Config& c) {
         const JsonNumber* n = c.claude_status.previous_status_line->as_number();
         ASSERT_NE(n, nullptr);
         EXPECT_EQ(n->u, 5U);
       }},
      {R"({"claudeStatus":{"previousStatusLine":[1,"a",{"b":null},false,-2.5]}})", "",
       [](const Config& c) {
         const JsonValue::Array* a = c.claude_status.previous_status_line->as_array();
         ASSERT_NE(a, nullptr);
         EXPECT_EQ(a->size(), 5U);
       }},
      {R"({"claudeStatus":{"previousStatusLine":[1,}})", "expected value"},
  };
  expect_rows(rows);
}

TEST(ConfigRecords, PreviousStatusLineKeepsMembersInDocumentOrderWithRepeats) {
  auto config = read_config_document(
      R"({"claudeStatus":{"previousStatusLine":{"type":"command","command":"x","padding":0,"command":"y"}}})");
  ASSERT_TRUE(config.has_value()) << config.error().message;
  const JsonValue::Object* members = config->claude_status.previous_status_line->as_object();
  ASSERT_NE(members, nullptr);
  std::vector<std::string> names;
  for (const auto& [name, value] : *members) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"type", "command", "padding", "command"}));
  EXPECT_EQ(*members->at(3).second.as_string(), "y");
}

TEST(ConfigRecords, QuotaAndWorkspace) {
  const Row rows[] = {
      {R"({"quota":{"providers":{"claude":{"enabled":null}}}})", "",
       [](const Config& c) {
         ASSERT_EQ(c.quota.providers.size(), 1U);
         EXPECT_EQ(c.quota.providers.at("claude"), QuotaProviderPrefs{});
       }},
      {R"({"quota":{"enabled":true,"providers":{"p":{"enabled":true,"windows":{"w":true}},)"
       R"("p":{"enabled":false}}}})",
       "",
       [](const Config& c) {
         EXPECT_TRUE(c.quota.enabled);
         ASSERT_EQ(c.quota.providers.size(), 1U);
         EXPECT_EQ(c.quota.providers.at("p"), (QuotaProviderPrefs{false, {}}));
       }},
      {R"({"quota":{"providers":{"p":[null,{"5h":true,"7d":false,"5h":false}]}}})", "",
       [](const Config& c) {
         const std::map<std::string, bool> windows = {{"5h", false}, {"7d", false}};
         EXPECT_EQ(c.quota.providers.at("p"), (QuotaProviderPrefs{std::nullopt, windows}));
       }},
      {R"({"quota":{"providers":{"p":{"enabled":null,"enabled":true}}}})",
       "duplicate field `enabled`"},
      {R"({"quota":{"providers":{"p":{"windows":1}}}})",
       "invalid type: integer `1`, expected a map"},
      {R"({"quota":{"providers":{"p":{"windows":{"w":null}}}}})", "expected a boolean"},
      {R"({"quota":{"providers":{"p":{"enabled":1}}}})", "expected a boolean"},
      {R"({"quota":{"providers":[]}})", "invalid type: sequence, expected a map"},
      {R"({"quota":{"providers":{"p":null}}})", "expected struct QuotaProviderPrefs"},
      {R"({"workspace":{"aiCommitCommand":"claude -p","aiCommitModel":null,"codexChatgptLogin":true}})",
       "",
       [](const Config& c) {
         EXPECT_EQ(c.workspace.ai_commit_command, "claude -p");
         EXPECT_FALSE(c.workspace.ai_commit_model.has_value());
         EXPECT_TRUE(c.workspace.codex_chatgpt_login);
       }},
      {R"({"workspace":{"codexChatgptLogin":"yes"}})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"workspace":{"aiCommitModel":1}})", "expected a string"},
  };
  expect_rows(rows);
}

}  // namespace
}  // namespace okapi
