#pragma once
// The doctor's command line.
//
//   config [PATH]          render [FILE]          git [--trace] [DIR]
//   --help, -h, /?         --version
//
//   {"config"}                       => Config, no operand
//   {"git", "--trace", "C:\\w"}      => Git, operand C:\w, trace
//   {"render", "--", "-x.json"}      => Render, operand -x.json ("--" ends the options)
//   {"render", "-"}                  => Render, operand "-" (standard input)
//   {"config", "a", "b"}             => "too many arguments for config"

#include <expected>
#include <optional>
#include <span>
#include <string>

#include "os/os.h"

namespace okapi {

enum class DoctorCommand { Help, Version, Config, Git, Render };

struct DoctorRequest {
  DoctorCommand command = DoctorCommand::Help;
  std::optional<OsString> operand{};  // PATH, DIR or FILE
  bool trace = false;

  friend bool operator==(const DoctorRequest&, const DoctorRequest&) = default;
};

// The arguments after the program's name; an error is the text that says what
// is wrong with them.
[[nodiscard]] std::expected<DoctorRequest, std::string> parse_doctor_args(
    std::span<const OsString> args);

}  // namespace okapi
