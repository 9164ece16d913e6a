#include "doctor/config_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/win_path.h"
#include "doctor/exit_codes.h"
#include "doctor/segment_names.h"
#include "os/bounded_read.h"
#include "status/config_lookup.h"

namespace okapi {
namespace {

constexpr std::size_t kKeyWidth = 10;

std::string_view language_name(UiLanguage language) {
  return language == UiLanguage::Russian ? "Russian" : "English";
}

void print_settings(const Config& config, Report& report) {
  report.line("language: " + std::string(language_name(config.language)));
  report.line("segments (claudeStatus.lineFields):");
  for (StatusSegment segment : kAllStatusSegments) {
    std::string key(segment_key(segment));
    key.resize(std::max(key.size(), kKeyWidth), ' ');
    const bool on = segment_switch(config.claude_status.line_fields, segment);
    report.line("  " + key + (on ? "on" : "off"));
  }
}

struct Problem {
  std::string what;
  std::optional<std::size_t> line{};  // shown below `what`
  std::size_t column = 1;
};

Problem problem_of(const ConfigLoadError& error) {
  if (error.read) {
    if (error.read->kind != ErrorKind::Os && error.read->message == kFileExceedsSizeLimit) {
      return {"larger than " + with_thousands(kMaxConfigFileBytes) + " bytes"};
    }
    return {"cannot be read: " + shown(error.read->text())};
  }
  if (error.invalid_utf8_at) {
    const TextPlace place = place_of(error.text, *error.invalid_utf8_at);
    return {"not valid UTF-8 at line " + std::to_string(place.line) + ", column " +
                std::to_string(place.column) + " (byte " + std::to_string(*error.invalid_utf8_at) +
                ")",
            place.line, place.column};
  }
  const ConfigReadError& document = *error.document;
  const std::size_t column = character_column(line_of(error.text, document.line), document.column);
  return {"line " + std::to_string(document.line) + ", column " + std::to_string(column) + ": " +
              shown(document.message),
          document.line, column};
}

void note_relative(Os& os, const OsString& path, Report& report) {
  if (WinPath(path).is_absolute()) return;
  const auto appdata = os.get_env("APPDATA");
  std::string note = appdata ? "APPDATA is empty" : "APPDATA is not set";
  note += ": the path is relative to the current directory";
  if (auto cwd = os.current_directory()) {
    note += ' ';
    note += quoted(*cwd);
  }
  report.line(note);
}

}  // namespace

int check_config(Os& os, const std::optional<OsString>& given, Report& report) {
  const OsString path = given ? *given : config_file_path(os);
  report.line("configuration: " + shown(path));
  note_relative(os, path, report);

  auto config = read_terminal_config(os, path);
  if (config) {
    report.line(report.good("ok"));
    print_settings(*config, report);
    return kDoctorOk;
  }
  const ConfigLoadError& error = config.error();
  if (error.read && error.read->is_not_found()) {
    report.line("not found: " + shown(error.read->text()));
    report.line("The helper uses the defaults:");
    print_settings(default_config(), report);
    return kDoctorOk;
  }
  const Problem problem = problem_of(error);
  report.line(report.bad("error") + ": " + problem.what);
  if (problem.line) {
    report.line("  " + std::to_string(*problem.line) + " | " +
                excerpt(line_of(error.text, *problem.line), problem.column));
  }
  report.line("The helper ignores the whole file and uses the defaults:");
  print_settings(default_config(), report);
  return kDoctorRefused;
}

HelperConfig helper_config(Os& os) {
  const OsString path = config_file_path(os);
  std::string summary = "configuration: " + shown(path) + ": ";
  auto config = read_terminal_config(os, path);
  if (config) return {std::move(*config), summary + "used"};
  const ConfigLoadError& error = config.error();
  if (error.read && error.read->is_not_found()) {
    return {default_config(), summary + "not found, the defaults apply"};
  }
  return {default_config(), summary + "not used (" + problem_of(error).what +
                                "), the defaults apply; okapi-status-doctor config tells more"};
}

}  // namespace okapi
