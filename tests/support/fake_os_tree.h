#pragma once
// The inside of FakeOs: its nodes and resolved locations. Only the fake's own
// sources include this.

#include <string>
#include <vector>

#include "support/fake_os.h"

namespace okapi {

struct FakeOs::Node {
  enum class Kind { Directory, File, Symlink, Junction, Reparse };

  Kind kind = Kind::File;
  std::string name;                    // as created: case preserved
  std::uint32_t extra_attributes = 0;  // hidden, read-only, archive...
  std::string content;
  std::uint64_t last_write = 0;
  OsString target;                 // stored target of a link
  bool link_to_directory = false;  // symbolic links come in a file and a directory flavour
  std::uint32_t tag = 0;           // reparse points of other kinds
  bool reparse_directory = false;
  std::chrono::nanoseconds locked_until{};
  std::map<std::string, std::shared_ptr<Node>> children;  // key: folded name

  [[nodiscard]] bool is_link() const { return kind == Kind::Symlink || kind == Kind::Junction; }
  // What a walk can step into once links have been followed.
  [[nodiscard]] bool is_directory() const {
    return kind == Kind::Directory || (kind == Kind::Reparse && reparse_directory);
  }
  // The directory attribute of the object itself.
  [[nodiscard]] bool has_directory_attribute() const {
    return is_directory() || kind == Kind::Junction || (kind == Kind::Symlink && link_to_directory);
  }
};

struct FakeOs::Location {
  char drive = 0;         // upper-case letter, or 0 for a share
  std::string share_key;  // folded "\\SERVER\SHARE"
  std::string root_text;  // "C:\", "\\server\share\", "\\?\C:\" as written
  std::vector<std::string> names;
  bool verbatim = false;
  bool trailing_separator = false;

  [[nodiscard]] std::string text() const;
  [[nodiscard]] Location parent() const;  // one name fewer
  [[nodiscard]] bool same_volume(const Location& other) const {
    return drive == other.drive && share_key == other.share_key;
  }
};

struct FakeOs::Found {
  std::shared_ptr<Node> node;    // null when the final name does not exist (find_parent)
  std::shared_ptr<Node> parent;  // the directory holding it; null at a root
  std::string name;              // the final name as written
  Location location;             // with every link on the way resolved
};

// ASCII case folding, as the fake's file system compares names.
std::string fold_name(std::string_view name);

}  // namespace okapi
