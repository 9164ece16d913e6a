#pragma once
// Errors of the operating-system layer and of the file operations built on it.

#include <cstdint>
#include <expected>
#include <string>

namespace okapi {

// Win32 error numbers are the common language of both backends.
namespace win32_error {
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kInvalidDrive = 15;
inline constexpr std::uint32_t kSharingViolation = 32;
inline constexpr std::uint32_t kLockViolation = 33;
inline constexpr std::uint32_t kBadNetPath = 53;
inline constexpr std::uint32_t kFileExists = 80;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kBrokenPipe = 109;
inline constexpr std::uint32_t kInvalidName = 123;
inline constexpr std::uint32_t kDirNotEmpty = 145;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kPipeBusy = 231;
inline constexpr std::uint32_t kNoData = 232;
inline constexpr std::uint32_t kNotAReparsePoint = 4390;
inline constexpr std::uint32_t kReparsePointEncountered = 4395;
inline constexpr std::uint32_t kDirectory = 267;
}  // namespace win32_error

enum class ErrorKind {
  Os,            // an operating-system failure: `code` and the system's `message`
  InvalidInput,  // one of our own messages about the request
  InvalidData,   // one of our own messages about what was found
};

struct OsError {
  ErrorKind kind = ErrorKind::Os;
  std::uint32_t code = 0;
  std::string message;

  static OsError os(std::uint32_t code, std::string message) {
    return {ErrorKind::Os, code, std::move(message)};
  }
  static OsError invalid_input(std::string message) {
    return {ErrorKind::InvalidInput, 0, std::move(message)};
  }
  static OsError invalid_data(std::string message) {
    return {ErrorKind::InvalidData, 0, std::move(message)};
  }

  [[nodiscard]] bool is_os(std::uint32_t c) const { return kind == ErrorKind::Os && code == c; }
  [[nodiscard]] bool is_not_found() const {
    return is_os(win32_error::kFileNotFound) || is_os(win32_error::kPathNotFound);
  }
  // "message (os error N)" for system errors, the message alone for our own.
  [[nodiscard]] std::string text() const {
    if (kind != ErrorKind::Os) return message;
    return message + " (os error " + std::to_string(code) + ")";
  }
};

template <class T>
using OsResult = std::expected<T, OsError>;

}  // namespace okapi
