// Field tables of the agent status, quota and workspace records.

#include "config/record_schemas.h"

namespace okapi {
namespace {

constexpr FieldSpec<ClaudeLineFields> kLineFields[] = {
    field<&ClaudeLineFields::model>("model"),
    field<&ClaudeLineFields::dir>("dir"),
    field<&ClaudeLineFields::branch>("branch"),
    field<&ClaudeLineFields::context>("context"),
    field<&ClaudeLineFields::five_hour>("fiveHour"),
    field<&ClaudeLineFields::seven_day>("sevenDay"),
    field<&ClaudeLineFields::agent>("agent"),
};

constexpr FieldSpec<ClaudeBadgeFields> kBadgeFields[] = {
    field<&ClaudeBadgeFields::model>("model"),
    field<&ClaudeBadgeFields::context>("context"),
    field<&ClaudeBadgeFields::five_hour>("fiveHour"),
    field<&ClaudeBadgeFields::seven_day>("sevenDay"),
    field<&ClaudeBadgeFields::agent>("agent"),
};

constexpr FieldSpec<ClaudeStatusConfig> kClaudeStatusFields[] = {
    field<&ClaudeStatusConfig::enabled>("enabled"),
    field<&ClaudeStatusConfig::declined_command>("declinedCommand"),
    field<&ClaudeStatusConfig::previous_status_line>("previousStatusLine"),
    field<&ClaudeStatusConfig::installed_command>("installedCommand"),
    field<&ClaudeStatusConfig::installed_settings_path, &read_optional_path>(
        "installedSettingsPath"),
    field<&ClaudeStatusConfig::badge>("badge"),
    field<&ClaudeStatusConfig::line_fields>("lineFields"),
    field<&ClaudeStatusConfig::badge_fields>("badgeFields"),
};

constexpr FieldSpec<QuotaProviderPrefs> kProviderFields[] = {
    field<&QuotaProviderPrefs::enabled>("enabled"),
    field<&QuotaProviderPrefs::windows>("windows"),
};

constexpr FieldSpec<QuotaConfig> kQuotaFields[] = {
    field<&QuotaConfig::enabled>("enabled"),
    field<&QuotaConfig::providers>("providers"),
};

constexpr FieldSpec<WorkspaceConfig> kWorkspaceFields[] = {
    field<&WorkspaceConfig::ai_commit_command>("aiCommitCommand"),
    field<&WorkspaceConfig::ai_commit_model>("aiCommitModel"),
    field<&WorkspaceConfig::codex_chatgpt_login>("codexChatgptLogin"),
};

}  // namespace

const RecordSpec<ClaudeLineFields>& record_spec(std::type_identity<ClaudeLineFields>) {
  static constexpr RecordSpec<ClaudeLineFields> kSpec{"struct ClaudeLineFields", {}, kLineFields};
  return kSpec;
}

const RecordSpec<ClaudeBadgeFields>& record_spec(std::type_identity<ClaudeBadgeFields>) {
  static constexpr RecordSpec<ClaudeBadgeFields> kSpec{
      "struct ClaudeBadgeFields", {}, kBadgeFields};
  return kSpec;
}

const RecordSpec<ClaudeStatusConfig>& record_spec(std::type_identity<ClaudeStatusConfig>) {
  static constexpr RecordSpec<ClaudeStatusConfig> kSpec{
      "struct ClaudeStatusConfig", {}, kClaudeStatusFields};
  return kSpec;
}

const RecordSpec<QuotaProviderPrefs>& record_spec(std::type_identity<QuotaProviderPrefs>) {
  static constexpr RecordSpec<QuotaProviderPrefs> kSpec{
      "struct QuotaProviderPrefs", {}, kProviderFields};
  return kSpec;
}

const RecordSpec<QuotaConfig>& record_spec(std::type_identity<QuotaConfig>) {
  static constexpr RecordSpec<QuotaConfig> kSpec{"struct QuotaConfig", {}, kQuotaFields};
  return kSpec;
}

const RecordSpec<WorkspaceConfig>& record_spec(std::type_identity<WorkspaceConfig>) {
  static constexpr RecordSpec<WorkspaceConfig> kSpec{
      "struct WorkspaceConfig", {}, kWorkspaceFields};
  return kSpec;
}

}  // namespace okapi
