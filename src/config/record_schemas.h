#pragma once
// Every record of the configuration has a field table (in the *_schema.cpp
// files); this declares them so that records can nest.

#include <type_traits>

#include "config/config.h"
#include "config/enum_schemas.h"
#include "config/record_reader.h"

namespace okapi {

const RecordSpec<FontConfig>& record_spec(std::type_identity<FontConfig>);
const RecordSpec<SchemeConfig>& record_spec(std::type_identity<SchemeConfig>);
const RecordSpec<ProfileConfig>& record_spec(std::type_identity<ProfileConfig>);
const RecordSpec<CursorConfig>& record_spec(std::type_identity<CursorConfig>);
const RecordSpec<TerminalConfig>& record_spec(std::type_identity<TerminalConfig>);
const RecordSpec<ClaudeLineFields>& record_spec(std::type_identity<ClaudeLineFields>);
const RecordSpec<ClaudeBadgeFields>& record_spec(std::type_identity<ClaudeBadgeFields>);
const RecordSpec<ClaudeStatusConfig>& record_spec(std::type_identity<ClaudeStatusConfig>);
const RecordSpec<QuotaProviderPrefs>& record_spec(std::type_identity<QuotaProviderPrefs>);
const RecordSpec<QuotaConfig>& record_spec(std::type_identity<QuotaConfig>);
const RecordSpec<WorkspaceConfig>& record_spec(std::type_identity<WorkspaceConfig>);
const RecordSpec<Config>& record_spec(std::type_identity<Config>);

}  // namespace okapi
