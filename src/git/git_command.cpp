#include "git/git_command.h"

namespace okapi {

Command build_git_command(std::string_view git_executable, std::string_view working_dir,
                          std::string_view home_directory) {
  Command command;
  command.program = OsString(git_executable);
  for (std::string_view argument : kGitFixedArguments) command.arg(OsString(argument));
  command.working_dir = OsString(working_dir);
  for (const auto& [name, value] : kGitEnvironmentSettings)
    command.set_env(OsString(name), OsString(value));
  command.set_env("HOME", OsString(home_directory));
  for (std::string_view name : kGitEnvironmentRemovals) command.remove_env(OsString(name));
  for (std::string_view prefix : kGitEnvironmentPrefixRemovals) {
    command.remove_env_prefix(OsString(prefix));
  }
  for (const auto& [name, value] : kGitTraceSettings) {
    command.set_env(OsString(name), OsString(value));
  }
  command.creation_flags = creation_flag::kNoWindow;
  return command;
}

}  // namespace okapi
