#include "os/link_target.h"

#include <cstdint>
#include <string>

#include "common/text.h"

namespace okapi {
namespace {

constexpr std::string_view kObjectManagerPrefix = "\\??\\";
constexpr std::string_view kVerbatimPrefix = "\\\\?\\";

// REPARSE_DATA_BUFFER: tag, data length, reserved, then the tag's own layout.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kMountPointPathBuffer = kHeaderSize + 8;
constexpr std::size_t kSymlinkPathBuffer = kHeaderSize + 12;
constexpr std::uint32_t kSymlinkFlagRelative = 1;

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::uint32_t read_u16(std::span<const std::byte> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8);
}

std::uint32_t read_u32(std::span<const std::byte> data, std::size_t at) {
  return read_u16(data, at) | (read_u16(data, at + 2) << 16);
}

}  // namespace

OsString reported_link_target(std::string_view stored) {
  if (!stored.starts_with(kObjectManagerPrefix)) return OsString(stored);
  const std::string_view rest = stored.substr(kObjectManagerPrefix.size());
  if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') return OsString(rest);
  // Other object-manager forms (UNC, volume names) keep their meaning as verbatim paths.
  return OsString(kVerbatimPrefix) + OsString(rest);
}

OsResult<OsString> link_target_from_reparse_data(std::span<const std::byte> data) {
  if (data.size() < kHeaderSize)
    return std::unexpected(OsError::invalid_data(std::string(kBadReparseDataMessage)));
  const std::uint32_t tag = read_u32(data, 0);
  std::size_t path_buffer = 0;
  if (tag == reparse_tag::kSymlink) {
    path_buffer = kSymlinkPathBuffer;
  } else if (tag == reparse_tag::kMountPoint) {
    path_buffer = kMountPointPathBuffer;
  } else {
    return std::unexpected(OsError::invalid_data(std::string(kNotALinkMessage)));
  }
  if (data.size() < path_buffer) {
    return std::unexpected(OsError::invalid_data(std::string(kBadReparseDataMessage)));
  }
  const std::size_t offset = read_u16(data, kHeaderSize);
  const std::size_t length = read_u16(data, kHeaderSize + 2);
  if (offset % 2 != 0 || length % 2 != 0 || path_buffer + offset + length > data.size()) {
    return std::unexpected(OsError::invalid_data(std::string(kBadReparseDataMessage)));
  }
  std::u16string name;
  for (std::size_t at = path_buffer + offset; at < path_buffer + offset + length; at += 2) {
    name.push_back(static_cast<char16_t>(read_u16(data, at)));
  }
  const OsString stored = utf16_to_wtf8(name);
  const bool relative =
      tag == reparse_tag::kSymlink && (read_u32(data, kHeaderSize + 8) & kSymlinkFlagRelative) != 0;
  if (relative) return stored;
  return reported_link_target(stored);
}

}  // namespace okapi
