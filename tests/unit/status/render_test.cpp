#include "status/render.h"

#include <gtest/gtest.h>

#include <string>

namespace okapi {
namespace {

// Spelled out byte for byte rather than built from the production constants.
const std::string kSep = "\x1b[2m | \x1b[0m";
const std::string kReset = "\x1b[0m";
const std::string kGreen = "\x1b[32m";
const std::string kYellow = "\x1b[33m";
const std::string kRed = "\x1b[31m";
const std::string kDark = "\xE2\x96\x93";   // U+2593
const std::string kLight = "\xE2\x96\x91";  // U+2591

std::string bar(int dark) {
  std::string out;
  for (int i = 0; i < 10; ++i) out += i < dark ? kDark : kLight;
  return out;
}

constexpr ClaudeLineFields kAllOn{};
constexpr std::uint64_t kResetAtSeconds = 1'767'225'600;
// Two hours and five minutes before the reset.
constexpr std::uint64_t kNowMs = kResetAtSeconds * 1000 - (2 * 3600 + 5 * 60) * 1000;

std::string render(const StatusInput& in, std::optional<std::string> branch = std::nullopt,
                   ClaudeLineFields fields = kAllOn, UiLanguage lang = UiLanguage::English) {
  return render_status_line(in, fields, branch, kNowMs, lang);
}

StatusInput full_input() {
  StatusInput in;
  in.model = "Opus";
  in.cwd = "C:\\work\\okapi";
  in.context_pct = 73.4;
  in.five_hour_pct = 91;
  in.five_hour_resets_at = static_cast<double>(kResetAtSeconds);
  in.seven_day_pct = 12;
  in.agent = "security-reviewer";
  return in;
}

TEST(RenderStatusLine, EverySegmentInItsOrderWithColours) {
  const std::string expected = "\x1b[36m[Opus]\x1b[0m" + kSep + "okapi" + kSep + kGreen +
                               "feature/x" + kReset + kSep + kYellow + bar(7) + kReset + " " +
                               kYellow + "73%" + kReset + kSep + "5h: " + kRed + "91%" + kReset +
                               " \x1b[2m\xE2\x86\xBA 2h5m" + kReset + kSep + "7d: " + kGreen +
                               "12%" + kReset + kSep + "\x1b[35msecurity-reviewer" + kReset;
  EXPECT_EQ(render(full_input(), "feature/x"), expected);
}

TEST(RenderStatusLine, ModelDirectoryAndContextOnly) {
  StatusInput in;
  in.model = "Opus";
  in.cwd = "C:\\work\\repo";
  in.context_pct = 42;
  const std::string expected = "\x1b[36m[Opus]\x1b[0m" + kSep + "repo" + kSep + kGreen + bar(4) +
                               kReset + " " + kGreen + "42%" + kReset;
  EXPECT_EQ(render(in), expected);
}

TEST(RenderStatusLine, EmptyWhenNothingIsShown) {
  EXPECT_EQ(render(StatusInput{}), "");
  ClaudeLineFields off{false, false, false, false, false, false, false};
  EXPECT_EQ(render(full_input(), "dev", off), "");
}

TEST(RenderStatusSegments, EachInItsPlaceAndTheLineIsTheirJoin) {
  StatusInput in = full_input();
  in.agent.reset();
  ClaudeLineFields fields;
  fields.seven_day = false;
  const StatusSegments segments =
      render_status_segments(in, fields, "feature/x", kNowMs, UiLanguage::English);
  const auto at = [&](StatusSegment s) { return segments[static_cast<std::size_t>(s)]; };
  EXPECT_EQ(at(StatusSegment::Model), "\x1b[36m[Opus]\x1b[0m");
  EXPECT_EQ(at(StatusSegment::Dir), "okapi");
  EXPECT_EQ(at(StatusSegment::Branch), kGreen + "feature/x" + kReset);
  EXPECT_EQ(at(StatusSegment::Context), kYellow + bar(7) + kReset + " " + kYellow + "73%" + kReset);
  EXPECT_EQ(at(StatusSegment::FiveHour),
            "5h: " + kRed + "91%" + kReset + " \x1b[2m\xE2\x86\xBA 2h5m" + kReset);
  EXPECT_EQ(at(StatusSegment::SevenDay), std::nullopt);  // switched off
  EXPECT_EQ(at(StatusSegment::Agent), std::nullopt);     // no value
  EXPECT_EQ(join_status_segments(segments), render(in, "feature/x", fields));
}

TEST(RenderStatusLine, EachSwitchRemovesOnlyItsSegment) {
  struct Row {
    const char* name;
    bool ClaudeLineFields::*field;
    std::string missing;
  };
  const Row rows[] = {
      {"model", &ClaudeLineFields::model, "[Opus]"},
      {"dir", &ClaudeLineFields::dir, "okapi"},
      {"branch", &ClaudeLineFields::branch, "feature/x"},
      {"context", &ClaudeLineFields::context, "73%"},
      {"fiveHour", &ClaudeLineFields::five_hour, "5h: "},
      {"sevenDay", &ClaudeLineFields::seven_day, "7d: "},
      {"agent", &ClaudeLineFields::agent, "security-reviewer"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClaudeLineFields fields;
    fields.*row.field = false;
    const std::string line = render(full_input(), "feature/x", fields);
    EXPECT_EQ(line.find(row.missing), std::string::npos);
    // Six segments remain, joined by five separators.
    std::size_t separators = 0;
    for (auto at = line.find(kSep); at != std::string::npos; at = line.find(kSep, at + 1)) {
      ++separators;
    }
    EXPECT_EQ(separators, 5u);
  }
}

TEST(RenderStatusLine, PercentageColourAndRounding) {
  struct Row {
    double value;
    std::string colour;
    std::string shown;
    int dark_cells;
  };
  const Row rows[] = {
      {84.6, kYellow, "85", 8}, {59.6, kGreen, "60", 6}, {85, kRed, "85", 9},
      {60, kYellow, "60", 6},   {150, kRed, "100", 10},  {-5, kGreen, "0", 0},
      {4.9, kGreen, "5", 0},    {5, kGreen, "5", 1},     {95, kRed, "95", 10},
      {0.5, kGreen, "1", 0},    {99.5, kRed, "100", 10}, {100, kRed, "100", 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    StatusInput in;
    in.context_pct = row.value;
    EXPECT_EQ(render(in), row.colour + bar(row.dark_cells) + kReset + " " + row.colour + row.shown +
                              "%" + kReset);
    StatusInput seven;
    seven.seven_day_pct = row.value;
    EXPECT_EQ(render(seven), "7d: " + row.colour + row.shown + "%" + kReset);
  }
}

TEST(RenderStatusLine, BranchColourAndCleaning) {
  struct Row {
    std::string branch;
    std::string expected;
  };
  const Row rows[] = {
      {"main", kRed + "main" + kReset},
      {"master", kRed + "master" + kReset},
      {"HEAD", kGreen + "HEAD" + kReset},
      {"Main", kGreen + "Main" + kReset},
      {"main2", kGreen + "main2" + kReset},
      {"origin/main", kGreen + "origin/main" + kReset},
      {"ma\x1b[0min", kGreen + "ma[0min" + kReset},
      {"\xE2\x80\x8Bmain", kRed + "main" + kReset},  // cleaned before the comparison
      {"\t\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.branch);
    EXPECT_EQ(render(StatusInput{}, row.branch), row.expected);
  }
}

TEST(RenderStatusLine, DirectorySegmentIsCleaned) {
  StatusInput in;
  in.cwd = "C:\\work\\re\xE2\x80\xAEpo";  // U+202E inside the last name
  EXPECT_EQ(render(in), "repo");
  in.cwd = "/";
  EXPECT_EQ(render(in), "");
}

TEST(RenderStatusLine, CountdownAppearsFromSixtyPercent) {
  StatusInput in;
  in.five_hour_resets_at = static_cast<double>(kResetAtSeconds);
  in.five_hour_pct = 59.9;
  EXPECT_EQ(render(in), "5h: " + kGreen + "60%" + kReset);
  in.five_hour_pct = 60;
  EXPECT_EQ(render(in), "5h: " + kYellow + "60%" + kReset + " \x1b[2m\xE2\x86\xBA 2h5m" + kReset);
  in.five_hour_pct = 250;  // clamped before the test
  EXPECT_EQ(render(in), "5h: " + kRed + "100%" + kReset + " \x1b[2m\xE2\x86\xBA 2h5m" + kReset);
  in.five_hour_resets_at.reset();
  EXPECT_EQ(render(in), "5h: " + kRed + "100%" + kReset);
}

TEST(RenderStatusLine, RussianChangesOnlyTheCountdownUnits) {
  const std::string english = render(full_input(), "dev", kAllOn, UiLanguage::English);
  const std::string russian = render(full_input(), "dev", kAllOn, UiLanguage::Russian);
  std::string expected = english;
  expected.replace(expected.find("2h5m"), 4,
                   "2\xD1\x87"
                   "5\xD0\xBC");
  EXPECT_EQ(russian, expected);
}

TEST(DirectoryName, LastComponentAfterEitherSeparator) {
  struct Row {
    std::string_view cwd;
    std::string_view name;
  };
  const Row rows[] = {
      {"C:\\Users\\me\\project\\", "project"},
      {"C:\\work\\repo", "repo"},
      {"repo", "repo"},
      {"/", ""},
      {"\\\\//", ""},
      {"C:\\", "C:"},
      {"C:/a\\b/c", "c"},
      {"/home/me/src//", "src"},
      {"\\\\server\\share", "share"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cwd);
    EXPECT_EQ(directory_name(row.cwd), row.name);
  }
}

TEST(PercentColour, ThresholdsUseTheUnroundedValue) {
  EXPECT_EQ(percent_colour(0), kGreen);
  EXPECT_EQ(percent_colour(59.999), kGreen);
  EXPECT_EQ(percent_colour(60), kYellow);
  EXPECT_EQ(percent_colour(84.999), kYellow);
  EXPECT_EQ(percent_colour(85), kRed);
  EXPECT_EQ(percent_colour(100), kRed);
}

}  // namespace
}  // namespace okapi
