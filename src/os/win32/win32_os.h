#pragma once
// The real backend of the operating-system interface: a thin layer over Win32.

#include "os/os.h"

namespace okapi {

class Win32Os final : public Os {
 public:
  std::optional<OsString> get_env(std::string_view name) override;
  std::vector<std::pair<OsString, OsString>> environment() override;

  OsResult<FileMetadata> metadata(const OsString& path, bool follow_links) override;
  OsResult<OsString> read_link(const OsString& path) override;
  OsResult<std::unique_ptr<OsFile>> open_read(const OsString& path) override;
  OsResult<std::unique_ptr<OsFile>> open_read_no_follow(const OsString& path) override;
  OsResult<std::vector<DirEntry>> list_directory(const OsString& path) override;
  OsResult<OsString> current_directory() override;
  OsResult<OsString> full_path(const OsString& path) override;
  DriveType drive_type(const OsString& root) override;
  OsResult<OsString> dos_device_target(char drive_letter) override;
  OsResult<void> create_directories(const OsString& path) override;
  OsResult<std::unique_ptr<OsFile>> create_new_file(const OsString& path) override;
  OsResult<void> rename_replace(const OsString& from, const OsString& to) override;
  OsResult<void> delete_file(const OsString& path) override;

  std::chrono::nanoseconds monotonic_now() override;
  void sleep(std::chrono::milliseconds duration) override;
  std::uint64_t system_time_ms() override;

  OsResult<void> secure_library_search() override;
  OsResult<std::size_t> read_stdin(std::span<std::byte> buffer) override;
  OsResult<void> write_stdout(std::span<const std::byte> bytes) override;
  void write_stderr(std::string_view text) override;

  std::uint32_t process_id() override;
  OsResult<void> random_bytes(std::span<std::byte> out) override;
};

}  // namespace okapi
