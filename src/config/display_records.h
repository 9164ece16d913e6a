#pragma once
// Appearance and shell-profile records of the terminal configuration: the font,
// the user's own colour schemes and the shell profiles.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace okapi {

struct FontConfig {
  std::string family = "Consolas";
  float size = 15.0F;  // any JSON number; clamped by normalize_config

  friend bool operator==(const FontConfig&, const FontConfig&) = default;
};

// Every field is required.
struct SchemeConfig {
  std::string name;
  std::string foreground;
  std::string background;
  std::string cursor;
  std::vector<std::string> colors;  // stored as written, any count

  friend bool operator==(const SchemeConfig&, const SchemeConfig&) = default;
};

// `id`, `name` and `command` are required.
struct ProfileConfig {
  std::string id;
  std::string name;
  std::string command;
  std::vector<std::string> args;
  std::optional<std::string> cwd;  // a path (OS string), any text
  std::map<std::string, std::string> env;

  friend bool operator==(const ProfileConfig&, const ProfileConfig&) = default;
};

}  // namespace okapi
