#pragma once
// Two ways of asking whether paths name the same place.

#include <string_view>

namespace okapi {

// Equal component by component (WinPath equality: '/' and '\' alike, repeated
// separators ignored), or texts of the same length equal ignoring ASCII case.
//   same_location("C:\a\b", "C:/a//b") => true
//   same_location("C:\Repo", "c:\repo") => true
//   same_location("C:\Ä", "C:\ä")       => false (only ASCII case is ignored)
[[nodiscard]] bool same_location(std::string_view a, std::string_view b);

// Textual containment after full Unicode lower-casing, '\' read as '/'.
//   is_within("C:\Work\Sub", "c:/work/") => true
//   is_within("C:\work", "C:\work")      => true
//   is_within("C:\workshop", "C:\work")  => false
//   is_within(anything, "/") or (anything, "") => false
[[nodiscard]] bool is_within(std::string_view child, std::string_view parent);

}  // namespace okapi
