#include "git/local_remote_path.h"

#include <optional>
#include <string>

#include "common/text.h"
#include "git/expand_config_path.h"

namespace okapi {
namespace {

constexpr std::string_view kFileScheme = "file://";

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool starts_with_drive(std::string_view text) {
  return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':';
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Replaces every %XX; a '%' without two hexadecimal digits is refused.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const auto high = hex_digit(text[i + 1]);
    const auto low = hex_digit(text[i + 2]);
    if (!high || !low) return std::nullopt;
    out.push_back(static_cast<char>(*high * 16 + *low));
    i += 2;
  }
  return out;
}

// The path of a file:// URL: a drive letter, "localhost" or nothing as the host.
GitResult<std::string> file_url_path(std::string_view url) {
  const std::string_view rest = url.substr(kFileScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return refuse(ACCESS_BLOCKED);
  const std::string_view host = rest.substr(0, slash);

  const bool drive_host = host.size() == 2 && starts_with_drive(host);
  if (!drive_host && !host.empty() && !equals_ignore_ascii_case(host, "localhost")) {
    return refuse(NETWORK_REFUSAL);
  }
  std::string path(drive_host ? host : std::string_view());
  path.push_back('/');
  const auto decoded = percent_decode(rest.substr(slash + 1));
  if (!decoded) return refuse(ACCESS_BLOCKED);
  path += *decoded;

  if (path.size() >= 3 && path[0] == '/' && starts_with_drive(std::string_view(path).substr(1))) {
    path.erase(0, 1);  // "/C:/x" names "C:/x"
  }
  if (path.empty() || path.find('\0') != std::string::npos || !is_valid_utf8(path)) {
    return refuse(ACCESS_BLOCKED);
  }
  return path;
}

}  // namespace

GitResult<std::optional<OsString>> local_remote_path(Os& os, std::string_view value,
                                                     std::string_view work_tree) {
  const std::string_view trimmed = trim_unicode_whitespace(value);
  std::string local;
  if (trimmed.starts_with(kFileScheme)) {
    auto path = file_url_path(trimmed);
    if (!path) return std::unexpected(path.error());
    local = std::move(*path);
  } else if (trimmed.empty()) {
    return std::optional<OsString>{};
  } else if (!starts_with_drive(trimmed) && trimmed.find(':') != std::string_view::npos) {
    return std::optional<OsString>{};  // another scheme, or Git's host:path form
  } else {
    local = trimmed;
  }
  auto expanded = expand_config_path(os, local, work_tree);
  if (!expanded) return std::unexpected(expanded.error());
  return std::optional<OsString>(std::move(*expanded));
}

}  // namespace okapi
