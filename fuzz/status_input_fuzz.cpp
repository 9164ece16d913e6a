// The status document reader on arbitrary bytes, as the helper gets them on
// standard input. It walks the text once and keeps only seven fields; here it
// must agree with the plain way of doing the same: parse the whole document
// into a value tree (later duplicates replacing earlier ones, lone surrogate
// escapes read as U+FFFD) and look each field's JSON Pointer up in it. Same
// accept or refuse, same values.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_value.h"
#include "common/text.h"
#include "status/sanitize.h"
#include "status/status_input.h"

namespace okapi {
namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::optional<std::string> text_at(const JsonValue& root, std::string_view pointer) {
  const JsonValue* value = root.pointer(pointer);
  if (value == nullptr || value->as_string() == nullptr) return std::nullopt;
  return *value->as_string();
}

std::optional<double> number_at(const JsonValue& root, std::string_view pointer) {
  const JsonValue* value = root.pointer(pointer);
  if (value == nullptr || value->as_number() == nullptr) return std::nullopt;
  return value->as_number()->as_double();
}

std::optional<std::string> cleaned(const std::optional<std::string>& text) {
  return text ? sanitize_display_text(*text) : std::nullopt;
}

std::optional<std::string> directory(const std::optional<std::string>& text) {
  return text && is_acceptable_directory_text(*text) ? text : std::nullopt;
}

StatusInput looked_up(const JsonValue& root) {
  StatusInput input;
  input.model = cleaned(text_at(root, "/model/display_name"));
  input.cwd = directory(text_at(root, "/workspace/current_dir"));
  if (!input.cwd) input.cwd = directory(text_at(root, "/cwd"));
  input.context_pct = number_at(root, "/context_window/used_percentage");
  input.five_hour_pct = number_at(root, "/rate_limits/five_hour/used_percentage");
  input.five_hour_resets_at = number_at(root, "/rate_limits/five_hour/resets_at");
  input.seven_day_pct = number_at(root, "/rate_limits/seven_day/used_percentage");
  input.agent = cleaned(text_at(root, "/agent/name"));
  return input;
}

// Bit for bit, so that -0.0 and 0.0 differ.
bool same(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

bool same(const StatusInput& a, const StatusInput& b) {
  return a.model == b.model && a.cwd == b.cwd && a.agent == b.agent &&
         same(a.context_pct, b.context_pct) && same(a.five_hour_pct, b.five_hour_pct) &&
         same(a.five_hour_resets_at, b.five_hour_resets_at) &&
         same(a.seven_day_pct, b.seven_day_pct);
}

}  // namespace
}  // namespace okapi

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace okapi;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The helper stops before reading anything that is not UTF-8.
  if (!is_valid_utf8(text)) return 0;

  const auto read = read_status_input(text);
  const auto tree = JsonValue::parse(text, JsonReader::kDefaultMaxDepth, LoneSurrogates::kReplace);
  check(read.has_value() == tree.has_value());
  if (!read) return 0;
  check(same(*read, looked_up(*tree)));
  return 0;
}
