#pragma once
// A host that passes every operation on to another. Observers (the benchmark's
// wake-up counter, tests that interfere with a run at one step) derive from it
// and override only the operations they watch.

#include "process/sandbox_host.h"

namespace okapi {

class ForwardingSandboxHost : public SandboxHost {
 public:
  explicit ForwardingSandboxHost(SandboxHost& inner) : inner_(inner) {}

  std::chrono::nanoseconds monotonic_now() override { return inner_.monotonic_now(); }
  void idle_wait_until(std::chrono::nanoseconds deadline) override {
    inner_.idle_wait_until(deadline);
  }

  OsResult<void> create_job() override { return inner_.create_job(); }
  OsResult<void> limit_job_to_kill_on_close() override {
    return inner_.limit_job_to_kill_on_close();
  }
  void close_job() override { inner_.close_job(); }

  OsResult<void> random_bytes(std::span<std::byte> out) override {
    return inner_.random_bytes(out);
  }
  std::uint32_t own_process_id() override { return inner_.own_process_id(); }
  OsResult<void> open_null_input() override { return inner_.open_null_input(); }
  OsResult<void> create_input_server(const OsString& pipe_name) override {
    return inner_.create_input_server(pipe_name);
  }
  OsResult<void> open_input_client(const OsString& pipe_name) override {
    return inner_.open_input_client(pipe_name);
  }
  OsResult<std::uint32_t> input_client_process_id() override {
    return inner_.input_client_process_id();
  }
  OsResult<std::size_t> write_input(std::span<const std::byte> bytes) override {
    return inner_.write_input(bytes);
  }
  void close_input_server() override { inner_.close_input_server(); }
  void close_child_input() override { inner_.close_child_input(); }

  OsResult<void> create_output_pipes() override { return inner_.create_output_pipes(); }
  OsResult<std::size_t> bytes_available(OutputStream stream) override {
    return inner_.bytes_available(stream);
  }
  OsResult<std::size_t> read_output(OutputStream stream, std::span<std::byte> buffer) override {
    return inner_.read_output(stream, buffer);
  }
  void close_child_output_ends() override { inner_.close_child_output_ends(); }
  void close_output_pipes() override { inner_.close_output_pipes(); }

  OsResult<void> start_child(const Command& command, std::uint32_t creation_flags) override {
    return inner_.start_child(command, creation_flags);
  }
  OsResult<void> assign_child_to_job() override { return inner_.assign_child_to_job(); }
  OsResult<std::int32_t> resume_child() override { return inner_.resume_child(); }
  OsResult<std::optional<std::uint32_t>> exit_code() override { return inner_.exit_code(); }
  void terminate_child(std::uint32_t exit_code) override { inner_.terminate_child(exit_code); }
  void close_child() override { inner_.close_child(); }

 protected:
  SandboxHost& inner() { return inner_; }

 private:
  SandboxHost& inner_;
};

}  // namespace okapi
