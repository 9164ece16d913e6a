#pragma once
// An Os that passes every operation on to another one. Decorators derive from
// it and override only what they change.

#include "os/os.h"

namespace okapi {

class ForwardingOs : public Os {
 public:
  explicit ForwardingOs(Os& target) : target_(target) {}

  std::optional<OsString> get_env(std::string_view name) override { return target_.get_env(name); }
  std::vector<std::pair<OsString, OsString>> environment() override {
    return target_.environment();
  }
  OsResult<FileMetadata> metadata(const OsString& path, bool follow_links) override {
    return target_.metadata(path, follow_links);
  }
  OsResult<OsString> read_link(const OsString& path) override { return target_.read_link(path); }
  OsResult<std::unique_ptr<OsFile>> open_read(const OsString& path) override {
    return target_.open_read(path);
  }
  OsResult<std::unique_ptr<OsFile>> open_read_no_follow(const OsString& path) override {
    return target_.open_read_no_follow(path);
  }
  OsResult<std::vector<DirEntry>> list_directory(const OsString& path) override {
    return target_.list_directory(path);
  }
  OsResult<OsString> current_directory() override { return target_.current_directory(); }
  OsResult<OsString> full_path(const OsString& path) override { return target_.full_path(path); }
  DriveType drive_type(const OsString& root) override { return target_.drive_type(root); }
  OsResult<OsString> dos_device_target(char drive_letter) override {
    return target_.dos_device_target(drive_letter);
  }
  OsResult<void> create_directories(const OsString& path) override {
    return target_.create_directories(path);
  }
  OsResult<std::unique_ptr<OsFile>> create_new_file(const OsString& path) override {
    return target_.create_new_file(path);
  }
  OsResult<void> rename_replace(const OsString& from, const OsString& to) override {
    return target_.rename_replace(from, to);
  }
  OsResult<void> delete_file(const OsString& path) override { return target_.delete_file(path); }

  std::chrono::nanoseconds monotonic_now() override { return target_.monotonic_now(); }
  void sleep(std::chrono::milliseconds duration) override { target_.sleep(duration); }
  std::uint64_t system_time_ms() override { return target_.system_time_ms(); }

  OsResult<void> secure_library_search() override { return target_.secure_library_search(); }
  OsResult<std::size_t> read_stdin(std::span<std::byte> buffer) override {
    return target_.read_stdin(buffer);
  }
  OsResult<void> write_stdout(std::span<const std::byte> bytes) override {
    return target_.write_stdout(bytes);
  }
  void write_stderr(std::string_view text) override { target_.write_stderr(text); }

  std::uint32_t process_id() override { return target_.process_id(); }
  OsResult<void> random_bytes(std::span<std::byte> out) override {
    return target_.random_bytes(out);
  }

 protected:
  [[nodiscard]] Os& target() { return target_; }

 private:
  Os& target_;
};

}  // namespace okapi
