#include "doctor/colour.h"

#include <gtest/gtest.h>

namespace okapi {
namespace {

TEST(DoctorColour, OnlyForAConsoleThatShowsItAndNoColorUnsetOrEmpty) {
  const struct {
    bool is_console;
    bool shows_colour;
    std::optional<OsString> no_color;
    bool colour;
  } rows[] = {
      {true, true, std::nullopt, true},
      {true, true, "", true},  // an empty NO_COLOR asks for nothing
      {true, true, "1", false},
      {true, true, "0", false},             // any value counts, even 0
      {true, false, std::nullopt, false},   // an old console would print the sequences
      {false, false, std::nullopt, false},  // a pipe or a file
      {false, true, std::nullopt, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.is_console << row.shows_colour << row.no_color.value_or("<unset>"));
    EXPECT_EQ(
        use_colour({.is_console = row.is_console, .shows_colour = row.shows_colour}, row.no_color),
        row.colour);
  }
}

}  // namespace
}  // namespace okapi
