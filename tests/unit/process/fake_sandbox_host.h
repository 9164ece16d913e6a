#pragma once
// A SandboxHost with a virtual clock and a scripted child, recording every
// operation by name so tests can check the order of a run's steps.

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "process/sandbox_host.h"

namespace okapi::testing_support {

class FakeSandboxHost final : public SandboxHost {
 public:
  using ns = std::chrono::nanoseconds;

  // Output that becomes readable at a virtual time.
  struct Arrival {
    ns at;
    std::string bytes;
  };
  struct Stream {
    std::deque<Arrival> arrivals;
    std::string readable;
    // What PeekNamedPipe reports once the child has exited and nothing is left
    // (nullopt: zero bytes available, as while a process still holds the pipe).
    std::optional<OsError> closed_error;
  };

  // --- script ---
  ns now{0};
  std::optional<ns> exit_at;  // the child exits at this virtual time (never when unset)
  std::uint32_t exit_code_value = 0;
  std::uint32_t pid = 1000;
  std::uint32_t client_pid = 1000;
  std::int32_t resume_status = 0;
  std::map<std::string, OsError, std::less<>> failures;  // operation name -> its error
  Stream out;
  Stream err;
  // Bytes the input pipe accepts per write (the rest of the list: all of it).
  std::deque<std::size_t> input_accepts;
  std::optional<OsError> input_write_error;
  std::function<void(std::string_view operation)> on_call;  // runs before each operation
  std::array<std::byte, 16> random{};

  // --- record ---
  std::vector<std::string> log;
  std::vector<ns> waits;
  std::string written;
  std::optional<OsString> pipe_name;
  std::optional<std::uint32_t> started_flags;

  // Operations of `log` from the given names only, in order.
  [[nodiscard]] std::vector<std::string> calls_among(
      std::initializer_list<std::string_view> names) const {
    std::vector<std::string> picked;
    for (const std::string& entry : log) {
      if (std::ranges::find(names, entry) != names.end()) picked.push_back(entry);
    }
    return picked;
  }
  [[nodiscard]] bool called(std::string_view name) const {
    return std::ranges::find(log, name) != log.end();
  }

  ns monotonic_now() override { return now; }
  // Ends exactly at the deadline. `on_call` may move the clock first, as when
  // the thread is held up between the run's reading of the clock and the wait.
  void idle_wait_until(ns deadline) override {
    record("idle_wait");
    waits.push_back(std::max(deadline - now, ns::zero()));
    now = std::max(now, deadline);
  }

  OsResult<void> create_job() override { return step("create_job"); }
  OsResult<void> limit_job_to_kill_on_close() override {
    return step("limit_job_to_kill_on_close");
  }
  void close_job() override { record("close_job"); }

  OsResult<void> random_bytes(std::span<std::byte> bytes) override {
    if (auto failed = step("random_bytes"); !failed) return failed;
    std::copy_n(random.begin(), std::min(bytes.size(), random.size()), bytes.begin());
    return {};
  }
  std::uint32_t own_process_id() override { return pid; }
  OsResult<void> open_null_input() override { return step("open_null_input"); }
  OsResult<void> create_input_server(const OsString& name) override {
    pipe_name = name;
    return step("create_input_server");
  }
  OsResult<void> open_input_client(const OsString&) override { return step("open_input_client"); }
  OsResult<std::uint32_t> input_client_process_id() override {
    if (auto failed = step("input_client_process_id"); !failed)
      return std::unexpected(failed.error());
    return client_pid;
  }
  OsResult<std::size_t> write_input(std::span<const std::byte> bytes) override {
    if (auto failed = step("write_input"); !failed) return std::unexpected(failed.error());
    if (input_write_error) return std::unexpected(*input_write_error);
    std::size_t accepted = bytes.size();
    if (!input_accepts.empty()) {
      accepted = std::min(accepted, input_accepts.front());
      input_accepts.pop_front();
    }
    written.append(reinterpret_cast<const char*>(bytes.data()), accepted);
    return accepted;
  }
  void close_input_server() override { record("close_input_server"); }
  void close_child_input() override { record("close_child_input"); }

  OsResult<void> create_output_pipes() override { return step("create_output_pipes"); }
  OsResult<std::size_t> bytes_available(OutputStream which) override {
    const std::string name = which == OutputStream::Stdout ? "peek_stdout" : "peek_stderr";
    if (auto failed = step(name); !failed) return std::unexpected(failed.error());
    Stream& s = stream(which);
    while (!s.arrivals.empty() && s.arrivals.front().at <= now) {
      s.readable += s.arrivals.front().bytes;
      s.arrivals.pop_front();
    }
    if (s.readable.empty() && s.arrivals.empty() && exited() && s.closed_error) {
      return std::unexpected(*s.closed_error);
    }
    return s.readable.size();
  }
  OsResult<std::size_t> read_output(OutputStream which, std::span<std::byte> buffer) override {
    const std::string name = which == OutputStream::Stdout ? "read_stdout" : "read_stderr";
    if (auto failed = step(name); !failed) return std::unexpected(failed.error());
    Stream& s = stream(which);
    const std::size_t n = std::min(buffer.size(), s.readable.size());
    std::copy_n(reinterpret_cast<const std::byte*>(s.readable.data()), n, buffer.begin());
    s.readable.erase(0, n);
    return n;
  }
  void close_child_output_ends() override { record("close_child_output_ends"); }
  void close_output_pipes() override { record("close_output_pipes"); }

  OsResult<void> start_child(const Command&, std::uint32_t flags) override {
    started_flags = flags;
    return step("start_child");
  }
  OsResult<void> assign_child_to_job() override { return step("assign_child_to_job"); }
  OsResult<std::int32_t> resume_child() override {
    if (auto failed = step("resume_child"); !failed) return std::unexpected(failed.error());
    return resume_status;
  }
  OsResult<std::optional<std::uint32_t>> exit_code() override {
    if (auto failed = step("exit_code"); !failed) return std::unexpected(failed.error());
    if (!exited()) return std::optional<std::uint32_t>{};
    return std::optional<std::uint32_t>{exit_code_value};
  }
  void terminate_child(std::uint32_t code) override {
    record("terminate_child " + std::to_string(code));
  }
  void close_child() override { record("close_child"); }

 private:
  bool exited() const { return exit_at && *exit_at <= now; }
  Stream& stream(OutputStream which) { return which == OutputStream::Stdout ? out : err; }
  void record(std::string name) {
    if (on_call) on_call(name);
    log.push_back(std::move(name));
  }
  OsResult<void> step(std::string name) {
    record(name);
    if (auto it = failures.find(name); it != failures.end()) return std::unexpected(it->second);
    return {};
  }
};

}  // namespace okapi::testing_support
