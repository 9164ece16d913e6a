#pragma once
// A Windows path, modelled the same way on every host (never std::filesystem).
//
//   prefix   \\?\x (verbatim), \\?\UNC\server\share (verbatim UNC), \\?\C: (verbatim disk),
//            \\.\x (device), \\server\share or \\server (UNC), C: (disk)
//   root     the separator after the prefix, or a leading separator
//   names    '.' only at the start of a relative path, '..', ordinary names
//
// '/' and '\' both separate, except in verbatim paths, where only '\' does and
// '.' and '..' are ordinary names. Repeated and trailing separators make no
// component. The text is an OS string (WTF-8) and is kept as given.
//
//   WinPath("C:\\a\\b").parent()      => "C:\\a"
//   WinPath("C:\\a").join("\\x")      => "C:\\x"      (root-relative keeps the prefix)
//   WinPath("C:\\a").join("D:\\x")    => "D:\\x"      (absolute replaces)
//   WinPath("C:\\a").join("//srv")    => "//srv"      (two separators start a UNC path)
//   WinPath("a\\\\b\\\\").components() => a, b

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace okapi {

enum class PrefixKind {
  Verbatim,      // \\?\x
  VerbatimUnc,   // \\?\UNC\server\share
  VerbatimDisk,  // \\?\C:
  DeviceNs,      // \\.\x
  Unc,           // \\server\share, or \\server with an empty share
  Disk,          // C:
};

struct PathPrefix {
  PrefixKind kind;
  std::string_view text;    // the prefix as written, e.g. "\\\\?\\UNC\\srv\\sh" or "c:"
  std::string_view first;   // drive letter ("C"), server, device or verbatim name
  std::string_view second;  // share for the UNC kinds, empty otherwise

  [[nodiscard]] bool is_verbatim() const {
    return kind == PrefixKind::Verbatim || kind == PrefixKind::VerbatimUnc ||
           kind == PrefixKind::VerbatimDisk;
  }
  [[nodiscard]] bool is_disk() const {
    return kind == PrefixKind::Disk || kind == PrefixKind::VerbatimDisk;
  }
};

enum class ComponentKind { Prefix, Root, CurDir, ParentDir, Normal };

struct PathComponent {
  ComponentKind kind;
  std::string_view text;  // a view into the path's text

  friend bool operator==(const PathComponent&, const PathComponent&) = default;
};

class WinPath {
 public:
  WinPath() = default;
  WinPath(std::string text) : text_(std::move(text)) {}  // NOLINT: paths convert freely
  WinPath(std::string_view text) : text_(text) {}        // NOLINT
  WinPath(const char* text) : text_(text) {}             // NOLINT

  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] bool empty() const { return text_.empty(); }

  // The prefix's views point into this path's text: keep the path alive.
  [[nodiscard]] std::optional<PathPrefix> prefix() const;
  // A separator after the prefix (or at the start); verbatim and UNC prefixes count as rooted.
  [[nodiscard]] bool has_root() const;
  // Prefix and root: "C:\x", "\\server\share\x", "\\?\anything".
  [[nodiscard]] bool is_absolute() const;
  [[nodiscard]] std::vector<PathComponent> components() const;

  // Windows join rules: an absolute or prefixed right side replaces the left; a
  // root-relative right side keeps the left's prefix; otherwise one separator joins.
  [[nodiscard]] WinPath join(const WinPath& right) const;
  // The path without its last component; nullopt for a root, a prefix alone or "".
  [[nodiscard]] std::optional<WinPath> parent() const;
  // The last component when it is a name; nullopt for "..", roots and prefixes.
  [[nodiscard]] std::optional<std::string_view> file_name() const;
  // After the last dot of the file name; none when the only dot is the first character.
  [[nodiscard]] std::optional<std::string_view> extension() const;

  // Component by component; drive letters compare without regard to case, names exactly.
  friend bool operator==(const WinPath& a, const WinPath& b);
  friend std::strong_ordering operator<=>(const WinPath& a, const WinPath& b);

 private:
  std::string text_;
};

}  // namespace okapi
