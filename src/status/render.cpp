#include "status/render.h"

#include <cmath>

#include "status/ansi.h"
#include "status/countdown.h"
#include "status/sanitize.h"

namespace okapi {
namespace {

constexpr double kRedFrom = 85.0;
constexpr double kYellowFrom = 60.0;
constexpr double kCountdownFrom = 60.0;
constexpr int kBarCells = 10;
constexpr std::string_view kFullCell = "\xE2\x96\x93";        // U+2593 dark shade
constexpr std::string_view kEmptyCell = "\xE2\x96\x91";       // U+2591 light shade
constexpr std::string_view kCountdownMark = "\xE2\x86\xBA ";  // U+21BA and a space

// Limits a stored value to 0..100; anything that is not a number counts as 0.
double clamp_percent(double value) {
  if (!(value >= 0.0)) return 0.0;
  return value > 100.0 ? 100.0 : value;
}

std::string rounded_percent(double p) {
  return std::to_string(static_cast<int>(std::floor(p + 0.5)));
}

std::string usage_bar(double p) {
  int full = static_cast<int>(std::floor(p / 10.0 + 0.5));
  full = full < 0 ? 0 : (full > kBarCells ? kBarCells : full);
  std::string bar;
  for (int i = 0; i < kBarCells; ++i) bar += i < full ? kFullCell : kEmptyCell;
  return bar;
}

std::string coloured(std::string_view colour, std::string_view text) {
  std::string out;
  out += colour;
  out += text;
  out += ansi::kReset;
  return out;
}

std::string percent_text(double p) {
  return coloured(percent_colour(p), rounded_percent(p) + "%");
}

std::optional<std::string> model_segment(const StatusInput& in) {
  if (!in.model) return std::nullopt;
  return coloured(ansi::kCyan, "[" + *in.model + "]");
}

std::optional<std::string> directory_segment(const StatusInput& in) {
  if (!in.cwd) return std::nullopt;
  return sanitize_display_text(directory_name(*in.cwd));
}

std::optional<std::string> branch_segment(const std::optional<std::string>& branch) {
  if (!branch) return std::nullopt;
  const auto name = sanitize_display_text(*branch);
  if (!name) return std::nullopt;
  // Work straight on the default branch is worth a warning colour.
  const bool is_default = *name == "main" || *name == "master";
  return coloured(is_default ? ansi::kRed : ansi::kGreen, *name);
}

std::optional<std::string> context_segment(const StatusInput& in) {
  if (!in.context_pct) return std::nullopt;
  const double p = clamp_percent(*in.context_pct);
  return coloured(percent_colour(p), usage_bar(p)) + " " + percent_text(p);
}

std::optional<std::string> five_hour_segment(const StatusInput& in, std::uint64_t now_ms,
                                             UiLanguage language) {
  if (!in.five_hour_pct) return std::nullopt;
  const double p = clamp_percent(*in.five_hour_pct);
  std::string segment = "5h: " + percent_text(p);
  if (p >= kCountdownFrom && in.five_hour_resets_at) {
    if (auto left = reset_countdown(*in.five_hour_resets_at, now_ms, language)) {
      segment += " ";
      segment += coloured(ansi::kDim, std::string(kCountdownMark) + *left);
    }
  }
  return segment;
}

std::optional<std::string> seven_day_segment(const StatusInput& in) {
  if (!in.seven_day_pct) return std::nullopt;
  return "7d: " + percent_text(clamp_percent(*in.seven_day_pct));
}

std::optional<std::string> agent_segment(const StatusInput& in) {
  if (!in.agent) return std::nullopt;
  return coloured(ansi::kMagenta, *in.agent);
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::string_view directory_name(std::string_view cwd) {
  while (!cwd.empty() && is_separator(cwd.back())) cwd.remove_suffix(1);
  const auto last = cwd.find_last_of("/\\");
  return last == std::string_view::npos ? cwd : cwd.substr(last + 1);
}

std::string_view percent_colour(double percent) {
  if (percent >= kRedFrom) return ansi::kRed;
  if (percent >= kYellowFrom) return ansi::kYellow;
  return ansi::kGreen;
}

StatusSegments render_status_segments(const StatusInput& input, const ClaudeLineFields& fields,
                                      const std::optional<std::string>& branch,
                                      std::uint64_t now_ms, UiLanguage language) {
  return {
      fields.model ? model_segment(input) : std::nullopt,
      fields.dir ? directory_segment(input) : std::nullopt,
      fields.branch ? branch_segment(branch) : std::nullopt,
      fields.context ? context_segment(input) : std::nullopt,
      fields.five_hour ? five_hour_segment(input, now_ms, language) : std::nullopt,
      fields.seven_day ? seven_day_segment(input) : std::nullopt,
      fields.agent ? agent_segment(input) : std::nullopt,
  };
}

std::string join_status_segments(const StatusSegments& segments) {
  std::string line;
  for (const auto& segment : segments) {
    if (!segment) continue;
    if (!line.empty()) {
      line += ansi::kDim;
      line += " | ";
      line += ansi::kReset;
    }
    line += *segment;
  }
  return line;
}

std::string render_status_line(const StatusInput& input, const ClaudeLineFields& fields,
                               const std::optional<std::string>& branch, std::uint64_t now_ms,
                               UiLanguage language) {
  return join_status_segments(render_status_segments(input, fields, branch, now_ms, language));
}

}  // namespace okapi
