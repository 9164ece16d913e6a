#pragma once
// FakeOs: an in-memory Windows machine for unit tests, deterministic and fast.
//
// It has drives with drive types (C: fixed by default), UNC shares, a
// case-insensitive (ASCII), case-preserving tree of directories and files,
// symbolic links and junctions with stored targets, other reparse points,
// files held without sharing until a virtual time, an environment, a current
// directory, a virtual monotonic clock that sleep() advances, captured
// standard streams, scripted failures, counters of every operation and a hook
// that runs before each operation.
//
// Paths follow Windows: '/' and '\' separate, "." and ".." are resolved
// lexically before the file system sees the path (not in verbatim "\\?\"
// paths), relative paths start at the current directory, and links on the
// way are followed (at most 63, then error 1921). Error codes and messages
// are the system's.
//
//   FakeOs os;
//   os.add_file("C:\\repo\\.git\\HEAD", "ref: refs/heads/main\n");
//   os.add_symlink("C:\\link", "C:\\repo", /*is_dir=*/true);
//   os.lock_file("C:\\repo\\.git\\HEAD", os.now() + 200ms);
//   os.set_drive_type('N', DriveType::Remote);
//
// Fixture calls (add_*, set_*, file_content, exists...) are not counted, do
// not run the hook and report misuse as a test failure.
//
// For the gate's tests it also keeps: per-path operation counts, a record of
// every touch of a share or remote drive (also one reached through a link),
// triggers that change the machine on the Nth call of an operation on a path,
// and directory last-write times that move whenever an entry is added,
// removed or renamed in the directory (by an operation or a fixture call).

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/os.h"

namespace okapi {

// Operation kinds, for counters, scripted failures and the hook.
enum class FakeOp {
  MetadataFollow,
  MetadataNoFollow,
  ReadLink,
  OpenRead,
  OpenReadNoFollow,
  ListDirectory,
  CurrentDirectory,
  FullPath,
  DriveType,
  DosDevice,
  CreateDirectories,
  CreateNewFile,
  Rename,
  Delete,
  Read,          // OsFile::read
  Write,         // OsFile::write
  Flush,         // OsFile::flush
  FileMetadata,  // OsFile::metadata
  GetEnv,
  Environment,
  Sleep,
  SecureLibrarySearch,
  ReadStdin,
  WriteStdout,
  RandomBytes,
};
inline constexpr std::size_t kFakeOpCount = static_cast<std::size_t>(FakeOp::RandomBytes) + 1;

struct FakeOsCounters {
  std::array<int, kFakeOpCount> calls{};

  [[nodiscard]] int operator[](FakeOp op) const { return calls[static_cast<std::size_t>(op)]; }
  [[nodiscard]] int metadata() const {
    return (*this)[FakeOp::MetadataFollow] + (*this)[FakeOp::MetadataNoFollow];
  }
  [[nodiscard]] int metadata_follow() const { return (*this)[FakeOp::MetadataFollow]; }
  [[nodiscard]] int metadata_no_follow() const { return (*this)[FakeOp::MetadataNoFollow]; }
  [[nodiscard]] int read_link() const { return (*this)[FakeOp::ReadLink]; }
  // Opens of either kind.
  [[nodiscard]] int open_read() const {
    return (*this)[FakeOp::OpenRead] + (*this)[FakeOp::OpenReadNoFollow];
  }
  [[nodiscard]] int list_directory() const { return (*this)[FakeOp::ListDirectory]; }
  [[nodiscard]] int create_directories() const { return (*this)[FakeOp::CreateDirectories]; }
  [[nodiscard]] int create_new_file() const { return (*this)[FakeOp::CreateNewFile]; }
  [[nodiscard]] int rename() const { return (*this)[FakeOp::Rename]; }
  [[nodiscard]] int delete_file() const { return (*this)[FakeOp::Delete]; }
  [[nodiscard]] int sleep() const { return (*this)[FakeOp::Sleep]; }
};

// One operation that reached a share or a drive of type remote.
struct FakeNetworkTouch {
  FakeOp op;
  OsString path;  // as handed to the operation
  OsString root;  // the share or drive root reached, "\\server\share\" or "N:\"
};

class FakeOs final : public Os {
 public:
  using Hook = std::function<void(FakeOp op, const OsString& path)>;
  static constexpr std::uint32_t kDefaultProcessId = 4242;
  static constexpr std::uint64_t kDefaultSystemTimeMs = 1767225600000;  // 2026-01-01 UTC

  FakeOs();
  ~FakeOs() override;

  // --- machine set-up (not counted) ---
  // Files and directories get their missing parent directories created.
  void add_file(const OsString& path, std::string_view content = {});
  void add_dir(const OsString& path);
  // The target is stored exactly as given (absolute, relative or "\??\X:\...").
  void add_symlink(const OsString& path, const OsString& target, bool is_dir = false);
  // Junction targets are stored in the system's "\??\X:\..." form.
  void add_junction(const OsString& path, const OsString& target);
  // A reparse point of another kind; followed, it behaves as a plain file or directory.
  void add_reparse_point(const OsString& path, std::uint32_t tag, bool is_dir = false,
                         std::string_view content = {});
  // Removes whatever is at the path (a link itself, not its target), with its children.
  void remove(const OsString& path);
  void set_content(const OsString& path, std::string_view content);  // follows links
  // Extra attributes such as file_attribute::kHidden or kReadOnly (the object itself).
  void set_attributes(const OsString& path, std::uint32_t attributes);
  void set_read_only(const OsString& path, bool read_only);
  void set_last_write(const OsString& path, std::uint64_t filetime);
  void set_drive_type(char letter, DriveType type);  // creates the drive when needed
  void add_share(const OsString& unc_root);          // "\\server\share", drive type remote
  // What dos_device_target reports for the drive: "\??\C:\dir" makes it a subst
  // drive. A drive with files reports "\Device\HarddiskVolumeN" unless set.
  void set_dos_device_target(char letter, const OsString& target);
  void set_cwd(const OsString& absolute_path);
  void set_env(std::string_view name, std::string_view value);
  void unset_env(std::string_view name);

  // --- inspection (not counted) ---
  [[nodiscard]] bool exists(const OsString& path) const;  // the object itself, links not followed
  [[nodiscard]] std::optional<std::string> file_content(const OsString& path) const;  // follows
  [[nodiscard]] std::optional<FileMetadata> peek_metadata(const OsString& path) const;
  // Names in a directory (as stored), in the order a listing gives them.
  [[nodiscard]] std::vector<std::string> names_in(const OsString& dir) const;

  // --- virtual time ---
  [[nodiscard]] std::chrono::nanoseconds now() const { return monotonic_; }
  void advance(std::chrono::nanoseconds duration);  // also moves the system clock
  void set_system_time_ms(std::uint64_t ms) { system_ms_ = ms; }

  // --- sharing and scripted failures ---
  // The file (links followed) is held open without sharing until the monotonic
  // time `until`: open_read fails with 32, rename onto it with 5, delete with 32.
  void lock_file(const OsString& path, std::chrono::nanoseconds until);
  // Renames onto `path` fail with `code` (5, 32, 33...) until the monotonic time `until`.
  void block_rename_onto(const OsString& path, std::uint32_t code, std::chrono::nanoseconds until);
  // The next `times` operations of kind `op` on `path` ("" for any path) fail with `code`.
  void fail(FakeOp op, const OsString& path, std::uint32_t code, int times = 1);
  // The next `times` writes on `path` ("" for any) accept zero bytes.
  void accept_zero_bytes(const OsString& path = {}, int times = 1);
  // Every write accepts at most this many bytes (0: no limit).
  void set_max_write_chunk(std::size_t bytes) { max_write_chunk_ = bytes; }
  void fail_secure_library_search(std::uint32_t code) { secure_search_error_ = code; }

  // --- observation ---
  [[nodiscard]] const FakeOsCounters& counters() const { return counters_; }
  // Also clears the per-path counts and the network touches.
  void reset_counters();
  // Calls of `op` on `path`; spellings of one location count together (links
  // are not followed to decide that).
  [[nodiscard]] int calls(FakeOp op, const OsString& path) const;
  // Every (operation, location) pair with its count; the location is the
  // fake's folded absolute text.
  [[nodiscard]] const std::map<std::pair<FakeOp, std::string>, int>& path_calls() const {
    return path_calls_;
  }
  [[nodiscard]] const std::vector<FakeNetworkTouch>& network_touches() const {
    return network_touches_;
  }
  // Runs `change` when `op` is called on `path` for the `nth` time (counting
  // from now), before the operation acts; once.
  void on_call(FakeOp op, const OsString& path, int nth, std::function<void()> change);
  // Runs before every counted operation (not again while it runs).
  void set_hook(Hook hook) { hook_ = std::move(hook); }

  // --- standard streams and process ---
  void set_stdin(std::string bytes) { stdin_ = std::move(bytes), stdin_pos_ = 0; }
  void set_stdin_chunk(std::size_t bytes) { stdin_chunk_ = bytes; }  // at most this per read
  [[nodiscard]] const std::string& stdout_text() const { return stdout_; }
  [[nodiscard]] const std::string& stderr_text() const { return stderr_; }
  void set_process_id(std::uint32_t pid) { pid_ = pid; }

  // The system's English message for an error code.
  [[nodiscard]] static std::string message_for(std::uint32_t code);
  [[nodiscard]] static OsError error(std::uint32_t code) {
    return OsError::os(code, message_for(code));
  }

  // --- Os ---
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

  struct Node;
  struct Location;  // an absolute path after lexical normalisation
  struct Found;     // a node with its parent directory and its location

 private:
  friend class FakeFile;

  struct Failure {
    FakeOp op;
    std::string path_key;  // "" for any path
    std::uint32_t code;
    int times;
  };
  struct RenameBlock {
    std::uint32_t code;
    std::chrono::nanoseconds until;
  };
  struct Drive {
    DriveType type = DriveType::Fixed;
    std::shared_ptr<Node> root;
    std::optional<OsString> dos_device_target;
  };

  struct Trigger {
    FakeOp op;
    std::string path_key;
    int at_count;  // fires when the per-path count reaches this
    std::function<void()> change;
  };
  // Fixture calls walk the tree without it counting as a touch of the network.
  class Quiet {
   public:
    explicit Quiet(const FakeOs& os) : os_(os) { ++os_.quiet_; }
    ~Quiet() { --os_.quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    const FakeOs& os_;
  };

  // Counts the operation, runs the hook and triggers, then applies a scripted
  // failure if one matches.
  OsResult<void> begin(FakeOp op, const OsString& path);
  void note_root_reached(const Location& at) const;
  // A directory's last-write time moves on every change of its entries.
  void touch(Node& directory) const;
  bool take_zero_write(const OsString& path);
  [[nodiscard]] std::string path_key(const OsString& path) const;

  // Resolution (fake_os_tree.cpp).
  [[nodiscard]] OsResult<Location> locate(std::string_view path) const;
  [[nodiscard]] OsResult<Location> locate_from(std::string_view path, const Location& base) const;
  [[nodiscard]] OsResult<std::shared_ptr<Node>> root_of(const Location& at) const;
  [[nodiscard]] OsResult<Found> walk(Location at, bool follow_final) const;
  [[nodiscard]] OsResult<Found> find(const OsString& path, bool follow_final) const;
  // The directory that would hold `path` (links on the way followed) and the final name.
  [[nodiscard]] OsResult<Found> find_parent(const OsString& path) const;
  [[nodiscard]] Found must_find(const OsString& path, bool follow_final) const;
  std::shared_ptr<Node> add_node(const OsString& path, std::shared_ptr<Node> node);
  [[nodiscard]] FileMetadata metadata_of(const Node& node) const;
  [[nodiscard]] std::uint64_t filetime_now() const;
  [[nodiscard]] bool is_locked(const Node& node) const;

  std::map<char, Drive> drives_;
  std::map<std::string, std::shared_ptr<Node>> shares_;  // key: folded "\\server\share"
  OsString cwd_ = "C:\\";
  std::vector<std::pair<OsString, OsString>> env_;
  std::chrono::nanoseconds monotonic_{std::chrono::seconds(1000)};
  std::uint64_t system_ms_ = kDefaultSystemTimeMs;
  std::uint32_t pid_ = kDefaultProcessId;
  std::uint64_t random_state_ = 0x9E3779B97F4A7C15ULL;

  std::vector<Failure> failures_;
  std::vector<std::pair<std::string, int>> zero_writes_;
  std::map<std::string, RenameBlock> rename_blocks_;
  std::size_t max_write_chunk_ = 0;
  std::optional<std::uint32_t> secure_search_error_;

  FakeOsCounters counters_;
  std::map<std::pair<FakeOp, std::string>, int> path_calls_;
  std::vector<Trigger> triggers_;
  mutable std::vector<FakeNetworkTouch> network_touches_;
  mutable int quiet_ = 0;
  FakeOp current_op_ = FakeOp::GetEnv;
  OsString current_path_;
  Hook hook_;
  bool in_hook_ = false;

  std::string stdin_;
  std::size_t stdin_pos_ = 0;
  std::size_t stdin_chunk_ = 0;
  std::string stdout_;
  std::string stderr_;
};

}  // namespace okapi
