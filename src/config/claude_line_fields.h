#pragma once
// The seven status-line segment switches of the terminal configuration
// (claudeStatus.lineFields). Every switch is on unless the configuration says otherwise.

namespace okapi {

struct ClaudeLineFields {
  bool model = true;
  bool dir = true;
  bool branch = true;
  bool context = true;
  bool five_hour = true;
  bool seven_day = true;
  bool agent = true;

  friend bool operator==(const ClaudeLineFields&, const ClaudeLineFields&) = default;
};

}  // namespace okapi
