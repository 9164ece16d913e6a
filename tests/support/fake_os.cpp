// FakeOs: bookkeeping, environment, clocks, standard streams and process facts.
#include "support/fake_os.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "support/fake_os_tree.h"

namespace okapi {

FakeOs::FakeOs() {
  set_drive_type('C', DriveType::Fixed);
}

FakeOs::~FakeOs() = default;

std::string FakeOs::message_for(std::uint32_t code) {
  switch (code) {
    case 1:
      return "Incorrect function.";
    case 2:
      return "The system cannot find the file specified.";
    case 3:
      return "The system cannot find the path specified.";
    case 5:
      return "Access is denied.";
    case 17:
      return "The system cannot move the file to a different disk drive.";
    case 32:
      return "The process cannot access the file because it is being used by another process.";
    case 33:
      return "The process cannot access the file because another process has locked a portion of "
             "the file.";
    case 53:
      return "The network path was not found.";
    case 80:
      return "The file exists.";
    case 87:
      return "The parameter is incorrect.";
    case 109:
      return "The pipe has been ended.";
    case 112:
      return "There is not enough space on the disk.";
    case 123:
      return "The filename, directory name, or volume label syntax is incorrect.";
    case 183:
      return "Cannot create a file when that file already exists.";
    case 267:
      return "The directory name is invalid.";
    case 1920:
      return "The file cannot be accessed by the system.";
    case 1921:
      return "The name of the file cannot be resolved by the system.";
    case 4390:
      return "The file or directory is not a reparse point.";
    case 4395:
      return "The object manager encountered a reparse point while retrieving an object.";
    default:
      return "Unknown error.";
  }
}

namespace {

// Operations whose argument is a path.
bool takes_path(FakeOp op) {
  return op <= FakeOp::FileMetadata && op != FakeOp::CurrentDirectory;
}

}  // namespace

OsResult<void> FakeOs::begin(FakeOp op, const OsString& path) {
  ++counters_.calls[static_cast<std::size_t>(op)];
  current_op_ = op;
  current_path_ = path;
  if (takes_path(op)) {
    const std::string key = path_key(path);
    const int count = ++path_calls_[{op, key}];
    for (std::size_t i = 0; i < triggers_.size(); ++i) {
      if (triggers_[i].op != op || triggers_[i].path_key != key || triggers_[i].at_count != count) {
        continue;
      }
      auto change = std::move(triggers_[i].change);
      triggers_.erase(triggers_.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
      const bool was_in_hook = in_hook_;
      in_hook_ = true;
      change();
      in_hook_ = was_in_hook;
    }
  }
  if (hook_ && !in_hook_) {
    in_hook_ = true;
    hook_(op, path);
    in_hook_ = false;
  }
  if (failures_.empty()) return {};
  const std::string key = path_key(path);
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (it->op != op || (!it->path_key.empty() && it->path_key != key)) continue;
    const std::uint32_t code = it->code;
    if (--it->times <= 0) failures_.erase(it);
    return std::unexpected(error(code));
  }
  return {};
}

bool FakeOs::take_zero_write(const OsString& path) {
  const std::string key = path_key(path);
  for (auto it = zero_writes_.begin(); it != zero_writes_.end(); ++it) {
    if (!it->first.empty() && it->first != key) continue;
    if (--it->second <= 0) zero_writes_.erase(it);
    return true;
  }
  return false;
}

void FakeOs::reset_counters() {
  counters_ = {};
  path_calls_.clear();
  network_touches_.clear();
}

int FakeOs::calls(FakeOp op, const OsString& path) const {
  const auto found = path_calls_.find({op, path_key(path)});
  return found == path_calls_.end() ? 0 : found->second;
}

void FakeOs::on_call(FakeOp op, const OsString& path, int nth, std::function<void()> change) {
  const std::string key = path_key(path);
  const auto counted = path_calls_.find({op, key});
  const int so_far = counted == path_calls_.end() ? 0 : counted->second;
  triggers_.push_back(Trigger{op, key, so_far + nth, std::move(change)});
}

void FakeOs::fail(FakeOp op, const OsString& path, std::uint32_t code, int times) {
  failures_.push_back({op, path.empty() ? std::string() : path_key(path), code, times});
}

void FakeOs::accept_zero_bytes(const OsString& path, int times) {
  zero_writes_.emplace_back(path.empty() ? std::string() : path_key(path), times);
}

void FakeOs::lock_file(const OsString& path, std::chrono::nanoseconds until) {
  if (auto found = must_find(path, true); found.node) found.node->locked_until = until;
}

void FakeOs::block_rename_onto(const OsString& path, std::uint32_t code,
                               std::chrono::nanoseconds until) {
  rename_blocks_[path_key(path)] = RenameBlock{code, until};
}

void FakeOs::advance(std::chrono::nanoseconds duration) {
  monotonic_ += duration;
  system_ms_ += static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// --- environment ---

void FakeOs::set_env(std::string_view name, std::string_view value) {
  for (auto& [key, existing] : env_) {
    if (equals_ignore_ascii_case(key, name)) {
      key = std::string(name);
      existing = std::string(value);
      return;
    }
  }
  env_.emplace_back(std::string(name), std::string(value));
}

void FakeOs::unset_env(std::string_view name) {
  std::erase_if(env_,
                [&](const auto& entry) { return equals_ignore_ascii_case(entry.first, name); });
}

std::optional<OsString> FakeOs::get_env(std::string_view name) {
  // An environment query has no error to report; a scripted failure reads as unset.
  if (!begin(FakeOp::GetEnv, std::string(name))) return std::nullopt;
  for (const auto& [key, value] : env_) {
    if (equals_ignore_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::pair<OsString, OsString>> FakeOs::environment() {
  (void)begin(FakeOp::Environment, {});
  return env_;
}

// --- time ---

std::chrono::nanoseconds FakeOs::monotonic_now() {
  return monotonic_;
}

void FakeOs::sleep(std::chrono::milliseconds duration) {
  (void)begin(FakeOp::Sleep, {});
  advance(duration);
}

std::uint64_t FakeOs::system_time_ms() {
  return system_ms_;
}

// --- start-up, streams, process ---

OsResult<void> FakeOs::secure_library_search() {
  if (auto ok = begin(FakeOp::SecureLibrarySearch, {}); !ok) return ok;
  if (secure_search_error_) return std::unexpected(error(*secure_search_error_));
  return {};
}

OsResult<std::size_t> FakeOs::read_stdin(std::span<std::byte> buffer) {
  if (auto ok = begin(FakeOp::ReadStdin, {}); !ok) return std::unexpected(ok.error());
  std::size_t n = std::min(buffer.size(), stdin_.size() - stdin_pos_);
  if (stdin_chunk_ != 0) n = std::min(n, stdin_chunk_);
  std::memcpy(buffer.data(), stdin_.data() + stdin_pos_, n);
  stdin_pos_ += n;
  return n;
}

OsResult<void> FakeOs::write_stdout(std::span<const std::byte> bytes) {
  if (auto ok = begin(FakeOp::WriteStdout, {}); !ok) return ok;
  stdout_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return {};
}

void FakeOs::write_stderr(std::string_view text) {
  stderr_.append(text);
}

std::uint32_t FakeOs::process_id() {
  return pid_;
}

OsResult<void> FakeOs::random_bytes(std::span<std::byte> out) {
  if (auto ok = begin(FakeOp::RandomBytes, {}); !ok) return ok;
  // splitmix64: deterministic, and different on every call.
  for (std::byte& b : out) {
    random_state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = random_state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    b = static_cast<std::byte>((z ^ (z >> 31)) & 0xFF);
  }
  return {};
}

}  // namespace okapi
