#include "status/pane_status.h"

#include <algorithm>

#include "common/json_writer.h"
#include "common/text.h"
#include "common/win_path.h"
#include "status/atomic_write.h"
#include "status/sanitize.h"

namespace okapi {
namespace {

bool is_pane_id(std::string_view id) {
  return !id.empty() && id.size() <= kMaxPaneIdDigits &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void optional_string(JsonWriter& w, std::string_view key, const std::optional<std::string>& v) {
  w.key(key);
  v ? w.string(*v) : w.null();
}

void optional_number(JsonWriter& w, std::string_view key, const std::optional<double>& v) {
  w.key(key);
  v ? w.number(*v) : w.null();
}

}  // namespace

PaneStatus make_pane_status(const StatusInput& input, const std::optional<std::string>& branch,
                            std::uint64_t now_ms) {
  PaneStatus status;
  status.model = input.model;
  status.cwd = input.cwd;
  if (branch) status.branch = sanitize_display_text(*branch);
  status.context_pct = input.context_pct;
  status.five_hour_pct = input.five_hour_pct;
  status.five_hour_resets_at = input.five_hour_resets_at;
  status.seven_day_pct = input.seven_day_pct;
  status.agent = input.agent;
  status.updated_at_ms = now_ms;
  return status;
}

std::string pane_status_json(const PaneStatus& status) {
  JsonWriter w;
  w.begin_object();
  optional_string(w, "model", status.model);
  optional_string(w, "cwd", status.cwd);
  optional_string(w, "branch", status.branch);
  optional_number(w, "contextPct", status.context_pct);
  optional_number(w, "fiveHourPct", status.five_hour_pct);
  optional_number(w, "fiveHourResetsAt", status.five_hour_resets_at);
  optional_number(w, "sevenDayPct", status.seven_day_pct);
  optional_string(w, "agent", status.agent);
  w.key("updatedAtMs");
  w.unsigned_integer(status.updated_at_ms);
  w.end_object();
  return w.take();
}

OsResult<void> write_pane_status(Os& os, const StatusInput& input,
                                 const std::optional<std::string>& branch, std::uint64_t now_ms) {
  // Any folder text is taken as given, even an empty or non-Unicode one.
  const auto dir = os.get_env("OKAPI_STATUS_DIR");
  if (!dir) return {};
  const auto id = os.get_env("OKAPI_PANE_ID");
  if (!id || !is_valid_utf8(*id)) return {};
  // The id becomes a file name: digits only keep it from naming anything else.
  if (!is_pane_id(*id))
    return std::unexpected(OsError::invalid_input(std::string(kPaneIdNotNumeric)));

  const std::string json = pane_status_json(make_pane_status(input, branch, now_ms));
  const WinPath path = WinPath(*dir).join(WinPath(*id + ".json"));
  return write_file_atomically(os, path.text(), json);
}

}  // namespace okapi
