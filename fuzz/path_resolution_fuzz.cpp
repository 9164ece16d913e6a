// Path classification and resolution on arbitrary paths and link tables.
//
// Input: the path on the first line, then lines "link=>target" that make links
// in a small scripted file system (every other path is a directory, except
// names "missing", which do not exist; drive N: is a network drive). Checks:
// resolution never crashes, refuses what classification refuses, returns an
// absolute, allowed, link-free path that resolves to itself, and gives the same
// answer with and without a link cache.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "common/win_path.h"
#include "git/classify_path.h"
#include "git/path_compare.h"
#include "git/resolve_path.h"

namespace okapi {
namespace {

class ScriptedOs final : public Os {
 public:
  std::map<WinPath, OsString> links;

  std::optional<OsString> get_env(std::string_view) override { return std::nullopt; }
  std::vector<std::pair<OsString, OsString>> environment() override { return {}; }
  OsResult<FileMetadata> metadata(const OsString& path, bool) override {
    if (links.contains(WinPath(path))) {
      return FileMetadata{file_attribute::kDirectory | file_attribute::kReparsePoint,
                          reparse_tag::kSymlink, 0, 0};
    }
    const WinPath as_path(path);
    const auto name = as_path.file_name();
    if (name && *name == "missing") return std::unexpected(OsError::os(2, "not found"));
    return FileMetadata{file_attribute::kDirectory, 0, 0, 0};
  }
  OsResult<OsString> read_link(const OsString& path) override {
    auto it = links.find(WinPath(path));
    if (it == links.end()) return std::unexpected(OsError::os(4390, "not a reparse point"));
    return it->second;
  }
  OsResult<std::unique_ptr<OsFile>> open_read(const OsString&) override {
    return unsupported<std::unique_ptr<OsFile>>();
  }
  OsResult<std::unique_ptr<OsFile>> open_read_no_follow(const OsString&) override {
    return unsupported<std::unique_ptr<OsFile>>();
  }
  OsResult<std::vector<DirEntry>> list_directory(const OsString&) override {
    return unsupported<std::vector<DirEntry>>();
  }
  OsResult<OsString> current_directory() override { return OsString("C:\\cwd"); }
  OsResult<OsString> full_path(const OsString& path) override { return path; }
  DriveType drive_type(const OsString& root) override {
    return (!root.empty() && (root[0] == 'N' || root[0] == 'n')) ? DriveType::Remote
                                                                 : DriveType::Fixed;
  }
  OsResult<OsString> dos_device_target(char) override {
    return OsString("\\Device\\HarddiskVolume1");
  }
  OsResult<void> create_directories(const OsString&) override { return unsupported<void>(); }
  OsResult<std::unique_ptr<OsFile>> create_new_file(const OsString&) override {
    return unsupported<std::unique_ptr<OsFile>>();
  }
  OsResult<void> rename_replace(const OsString&, const OsString&) override {
    return unsupported<void>();
  }
  OsResult<void> delete_file(const OsString&) override { return unsupported<void>(); }
  std::chrono::nanoseconds monotonic_now() override { return {}; }
  void sleep(std::chrono::milliseconds) override {}
  std::uint64_t system_time_ms() override { return 0; }
  OsResult<void> secure_library_search() override { return {}; }
  OsResult<std::size_t> read_stdin(std::span<std::byte>) override { return 0; }
  OsResult<void> write_stdout(std::span<const std::byte>) override { return {}; }
  void write_stderr(std::string_view) override {}
  std::uint32_t process_id() override { return 1; }
  OsResult<void> random_bytes(std::span<std::byte>) override { return {}; }

 private:
  template <class T>
  static OsResult<T> unsupported() {
    return std::unexpected(OsError::os(50, "not supported"));
  }
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace
}  // namespace okapi

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace okapi;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first_end = input.find('\n');
  const std::string path(input.substr(0, first_end));

  ScriptedOs os;
  std::string_view rest =
      first_end == std::string_view::npos ? std::string_view{} : input.substr(first_end + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const std::size_t arrow = line.find("=>");
    if (arrow != std::string_view::npos)
      os.links[WinPath(line.substr(0, arrow))] = OsString(line.substr(arrow + 2));
  }

  const auto classified = classify_path(os, path);
  LinkCache throw_away(kThrowAwayLinkCacheBudget);
  const auto resolved = resolve_path(os, path, throw_away);
  if (!classified) {
    check(!resolved && resolved.error() == classified.error());
    return 0;
  }
  LinkCache cache(kAttemptLinkCacheBudget);
  const auto cached = resolve_path(os, path, cache);
  const auto cached_again = resolve_path(os, path, cache);
  check(cached == resolved && cached_again == resolved);
  if (!resolved) {
    check(resolved.error() == GitAccessError::from(NETWORK_REFUSAL) ||
          resolved.error() == GitAccessError::from(ACCESS_BLOCKED));
    return 0;
  }
  check(WinPath(*resolved).is_absolute());
  check(classify_path(os, *resolved).has_value());
  check(same_location(*resolved, *resolved));
  LinkCache again(kThrowAwayLinkCacheBudget);
  check(resolve_path(os, *resolved, again) == resolved);
  return 0;
}
