#pragma once
// OsFile over a Win32 file handle.

#include "os/os.h"
#include "os/win32/unique_handle.h"

namespace okapi::win32 {

// Attributes, reparse tag, size and last-write time of an open handle.
[[nodiscard]] OsResult<FileMetadata> handle_metadata(HANDLE handle);

class Win32File final : public OsFile {
 public:
  explicit Win32File(UniqueHandle handle) : handle_(std::move(handle)) {}

  OsResult<std::size_t> read(std::span<std::byte> buffer) override;
  OsResult<std::size_t> write(std::span<const std::byte> bytes) override;
  OsResult<void> flush() override;
  OsResult<FileMetadata> metadata() override;

 private:
  UniqueHandle handle_;
};

}  // namespace okapi::win32
