// Field table of the top-level record.

#include "config/record_schemas.h"

namespace okapi {
namespace {

constexpr FieldSpec<Config> kConfigFields[] = {
    field<&Config::version>("version"),
    field<&Config::language>("language"),
    field<&Config::font>("font"),
    field<&Config::color_scheme>("colorScheme"),
    field<&Config::custom_color_schemes>("customColorSchemes"),
    field<&Config::default_profile>("defaultProfile"),
    field<&Config::profiles>("profiles"),
    field<&Config::terminal>("terminal"),
    field<&Config::hotkeys>("hotkeys"),
    field<&Config::claude_status>("claudeStatus"),
    field<&Config::quota>("quota"),
    field<&Config::restore_session>("restoreSession"),
    field<&Config::restore_agents>("restoreAgents"),
    field<&Config::workspace>("workspace"),
};

}  // namespace

const RecordSpec<Config>& record_spec(std::type_identity<Config>) {
  static constexpr RecordSpec<Config> kSpec{"struct Config", {}, kConfigFields};
  return kSpec;
}

}  // namespace okapi
