#include "git/git_command.h"

namespace okapi {

Command build_git_command(std::string_view git_executable, std::string_view working_dir) {
  Command command;
  command.program = OsString(git_executable);
  for (std::string_view argument : kGitFixedArguments) command.arg(OsString(argument));
  command.working_dir = OsString(working_dir);
  for (const auto& [name, value] : kGitEnvironmentSettings)
    command.set_env(OsString(name), OsString(value));
  for (std::string_view name : kGitEnvironmentRemovals) command.remove_env(OsString(name));
  command.creation_flags = creation_flag::kNoWindow;
  return command;
}

}  // namespace okapi
