#pragma once
// The sandboxed run's platform operations on Windows: one job object, the
// child's standard streams, and the child, each handle in its own owner.

#include <cstdint>

#include "os/win32/unique_handle.h"
#include "process/sandbox_host.h"

namespace okapi::win32 {

class Win32SandboxHost final : public SandboxHost {
 public:
  Win32SandboxHost() = default;
  Win32SandboxHost(const Win32SandboxHost&) = delete;
  Win32SandboxHost& operator=(const Win32SandboxHost&) = delete;
  ~Win32SandboxHost() override;

  std::chrono::nanoseconds monotonic_now() override;
  void idle_wait_until(std::chrono::nanoseconds deadline) override;

  OsResult<void> create_job() override;
  OsResult<void> limit_job_to_kill_on_close() override;
  void close_job() override;

  OsResult<void> random_bytes(std::span<std::byte> out) override;
  std::uint32_t own_process_id() override;
  OsResult<void> open_null_input() override;
  OsResult<void> create_input_server(const OsString& pipe_name) override;
  OsResult<void> open_input_client(const OsString& pipe_name) override;
  OsResult<std::uint32_t> input_client_process_id() override;
  OsResult<std::size_t> write_input(std::span<const std::byte> bytes) override;
  void close_input_server() override;
  void close_child_input() override;

  OsResult<void> create_output_pipes() override;
  OsResult<std::size_t> bytes_available(OutputStream stream) override;
  OsResult<std::size_t> read_output(OutputStream stream, std::span<std::byte> buffer) override;
  void close_child_output_ends() override;
  void close_output_pipes() override;

  OsResult<void> start_child(const Command& command, std::uint32_t creation_flags) override;
  OsResult<void> assign_child_to_job() override;
  OsResult<std::int32_t> resume_child() override;
  OsResult<std::optional<std::uint32_t>> exit_code() override;
  void terminate_child(std::uint32_t exit_code) override;
  void close_child() override;

  // The started child's process id (0 before the start); tests use it to see
  // that the child is gone.
  [[nodiscard]] std::uint32_t child_process_id() const { return child_id_; }

 private:
  UniqueHandle& read_end(OutputStream stream) {
    return stream == OutputStream::Stdout ? stdout_read_ : stderr_read_;
  }

  UniqueHandle job_;
  UniqueHandle input_server_;
  UniqueHandle child_input_;
  UniqueHandle stdout_read_;
  UniqueHandle stdout_write_;
  UniqueHandle stderr_read_;
  UniqueHandle stderr_write_;
  UniqueHandle process_;
  UniqueHandle thread_;
  UniqueHandle timer_;  // ends idle waits on their deadline; made for the first one
  bool timer_tried_ = false;
  std::uint32_t child_id_ = 0;
  bool exit_seen_ = false;
};

}  // namespace okapi::win32
