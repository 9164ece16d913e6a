#include "process/command.h"

#include <algorithm>

#include "common/text.h"

namespace okapi {
namespace {

// Environment names compare without regard to case, as Windows compares them.
bool begins_with_name(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() &&
         equals_ignore_ascii_case(name.substr(0, prefix.size()), prefix);
}

}  // namespace

Environment apply_env_changes(Environment base, const std::vector<EnvChange>& changes) {
  for (const EnvChange& change : changes) {
    const auto same_name = [&](const auto& entry) {
      return equals_ignore_ascii_case(entry.first, change.name);
    };
    if (change.match == EnvMatch::Prefix) {
      std::erase_if(base,
                    [&](const auto& entry) { return begins_with_name(entry.first, change.name); });
      continue;
    }
    if (!change.value) {
      std::erase_if(base, same_name);
      continue;
    }
    auto first = std::find_if(base.begin(), base.end(), same_name);
    if (first == base.end()) {
      base.emplace_back(change.name, *change.value);
      continue;
    }
    // The name takes the caller's spelling, so a child sees exactly what was set.
    *first = {change.name, *change.value};
    base.erase(std::remove_if(std::next(first), base.end(), same_name), base.end());
  }
  return base;
}

namespace {

bool needs_quotes(std::string_view arg) {
  return arg.empty() || arg.find_first_of(" \t\n\v\"") != std::string_view::npos;
}

// Backslashes are literal unless a run of them ends at a quote: then each pair
// becomes one backslash and an odd one escapes the quote.
void append_quoted_arg(std::string& line, std::string_view arg) {
  if (!needs_quotes(arg)) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      line.append(backslashes * 2 + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line += c;
  }
  // The closing quote must not be escaped by trailing backslashes.
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

std::string build_command_line(const Command& command) {
  // The program name is split by a simpler rule (up to the next quote, no
  // escapes); paths cannot hold quotes, so quoting it whole is always right.
  std::string line = "\"" + command.program + "\"";
  for (const OsString& arg : command.args) {
    line += ' ';
    append_quoted_arg(line, arg);
  }
  return line;
}

std::optional<std::string> command_defect(const Command& command) {
  const auto has_nul = [](std::string_view text) {
    return text.find('\0') != std::string_view::npos;
  };
  if (command.program.empty()) return "program path is empty";
  if (has_nul(command.program) || command.program.find('"') != OsString::npos) {
    return "program path contains a NUL or quote character";
  }
  if (std::ranges::any_of(command.args, has_nul)) return "argument contains a NUL character";
  if (command.working_dir && has_nul(*command.working_dir)) {
    return "working directory contains a NUL character";
  }
  for (const EnvChange& change : command.env_changes) {
    // An '=' in a name would split the entry in the environment block; an empty
    // prefix would remove every variable, and a prefix has no single name to set.
    if (change.name.empty() || change.name.find('=') != OsString::npos || has_nul(change.name) ||
        (change.value && has_nul(*change.value)) ||
        (change.match == EnvMatch::Prefix && change.value)) {
      return "invalid environment variable name or value";
    }
  }
  return std::nullopt;
}

}  // namespace okapi
