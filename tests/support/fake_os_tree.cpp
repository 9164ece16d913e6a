// FakeOs: path resolution and the set-up of the machine.
#include "support/fake_os_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "common/win_path.h"
#include "os/link_target.h"

namespace okapi {
namespace {

// Windows gives up after this many reparse points in one path.
constexpr int kMaxLinkHops = 63;
constexpr std::uint32_t kCantResolveFilename = 1921;
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ULL;

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

template <class T>
OsResult<T> failure(std::uint32_t code) {
  return std::unexpected(FakeOs::error(code));
}

}  // namespace

std::string fold_name(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = upper(c);
  return folded;
}

std::string FakeOs::Location::text() const {
  std::string out = root_text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '\\';
    out += names[i];
  }
  if (trailing_separator && !names.empty()) out += '\\';
  return out;
}

FakeOs::Location FakeOs::Location::parent() const {
  Location up = *this;
  if (!up.names.empty()) up.names.pop_back();
  up.trailing_separator = false;
  return up;
}

// --- resolution ---

OsResult<FakeOs::Location> FakeOs::locate(std::string_view path) const {
  auto base = locate_from(cwd_, Location{});
  if (!base) return base;
  return locate_from(path, *base);
}

// Lexical resolution as GetFullPathNameW does it; `base` stands for the current
// directory (or a link's directory) and is used only by relative forms.
OsResult<FakeOs::Location> FakeOs::locate_from(std::string_view path, const Location& base) const {
  if (path.empty()) return failure<Location>(win32_error::kPathNotFound);
  const WinPath p(path);
  const auto prefix = p.prefix();
  const bool rooted = p.has_root();
  const bool has_base = !base.root_text.empty();
  auto drive_root = [](char letter, std::string root_text) {
    Location at;
    at.drive = upper(letter);
    at.root_text = std::move(root_text);
    return at;
  };
  Location at;
  if (!prefix) {
    if (!has_base) return failure<Location>(win32_error::kPathNotFound);
    at = base;  // \x keeps the base's drive or share
    if (rooted) at.names.clear();
  } else {
    switch (prefix->kind) {
      case PrefixKind::Disk:
        if (rooted) {
          at = drive_root(prefix->first[0], std::string(prefix->text) + "\\");
        } else if (has_base && base.drive == upper(prefix->first[0])) {
          at = base;  // C:x in the current directory's drive
          at.trailing_separator = false;
        } else {
          at = drive_root(prefix->first[0], std::string(prefix->text) + "\\");
        }
        break;
      case PrefixKind::VerbatimDisk:
        at = drive_root(prefix->first[0], std::string(prefix->text) + "\\");
        at.verbatim = true;
        break;
      case PrefixKind::DeviceNs:
        // \\.\C:\x reaches the drive; other devices are not modelled.
        if (prefix->first.size() != 2 || prefix->first[1] != ':') {
          return failure<Location>(win32_error::kFileNotFound);
        }
        at = drive_root(prefix->first[0], std::string(prefix->text) + "\\");
        break;
      case PrefixKind::Unc:
      case PrefixKind::VerbatimUnc:
        at.share_key =
            fold_name("\\\\" + std::string(prefix->first) + "\\" + std::string(prefix->second));
        at.root_text = std::string(prefix->text) + "\\";
        at.verbatim = prefix->kind == PrefixKind::VerbatimUnc;
        break;
      case PrefixKind::Verbatim:
        return failure<Location>(win32_error::kPathNotFound);
    }
  }
  for (const PathComponent& component : p.components()) {
    switch (component.kind) {
      case ComponentKind::Normal:
        at.names.emplace_back(component.text);
        break;
      case ComponentKind::ParentDir:
        if (!at.names.empty()) at.names.pop_back();
        break;
      default:
        break;
    }
  }
  at.trailing_separator = !path.empty() && is_separator(path.back()) && !at.names.empty();
  return at;
}

OsResult<std::shared_ptr<FakeOs::Node>> FakeOs::root_of(const Location& at) const {
  if (at.drive != 0) {
    const auto drive = drives_.find(at.drive);
    if (drive == drives_.end() || !drive->second.root) {
      return failure<std::shared_ptr<Node>>(win32_error::kPathNotFound);
    }
    return drive->second.root;
  }
  const auto share = shares_.find(at.share_key);
  if (share == shares_.end()) return failure<std::shared_ptr<Node>>(win32_error::kBadNetPath);
  return share->second;
}

void FakeOs::note_root_reached(const Location& at) const {
  if (quiet_ > 0) return;
  const bool remote_drive =
      at.drive != 0 && drives_.contains(at.drive) && drives_.at(at.drive).type == DriveType::Remote;
  if (at.drive != 0 && !remote_drive) return;
  Location root = at;
  root.names.clear();
  root.trailing_separator = false;
  network_touches_.push_back(FakeNetworkTouch{current_op_, current_path_, root.text()});
}

void FakeOs::touch(Node& directory) const {
  directory.last_write = std::max(filetime_now(), directory.last_write + 1);
}

OsResult<FakeOs::Found> FakeOs::walk(Location at, bool follow_final) const {
  int hops = 0;
  for (;;) {
    // A share is reached even when it turns out not to exist.
    note_root_reached(at);
    auto root = root_of(at);
    if (!root) return std::unexpected(root.error());
    std::shared_ptr<Node> node = *root;
    std::shared_ptr<Node> parent;
    bool relocated = false;
    for (std::size_t i = 0; i < at.names.size(); ++i) {
      const bool last = i + 1 == at.names.size();
      if (!node->is_directory()) return failure<Found>(win32_error::kPathNotFound);
      const auto child = node->children.find(fold_name(at.names[i]));
      if (child == node->children.end()) {
        return failure<Found>(last ? win32_error::kFileNotFound : win32_error::kPathNotFound);
      }
      const Node& entry = *child->second;
      if (entry.is_link() && (!last || follow_final)) {
        if (++hops > kMaxLinkHops) return failure<Found>(kCantResolveFilename);
        Location link_dir = at;
        link_dir.names.resize(i);
        link_dir.trailing_separator = false;
        auto target = locate_from(reported_link_target(entry.target), link_dir);
        if (!target) return std::unexpected(target.error());
        target->names.insert(target->names.end(),
                             at.names.begin() + static_cast<std::ptrdiff_t>(i) + 1, at.names.end());
        target->trailing_separator = false;
        at = std::move(*target);
        relocated = true;
        break;
      }
      parent = node;
      node = child->second;
    }
    if (!relocated) {
      Found found{node, parent, at.names.empty() ? std::string() : at.names.back(), at};
      return found;
    }
  }
}

OsResult<FakeOs::Found> FakeOs::find(const OsString& path, bool follow_final) const {
  auto at = locate(path);
  if (!at) return std::unexpected(at.error());
  return walk(std::move(*at), follow_final);
}

OsResult<FakeOs::Found> FakeOs::find_parent(const OsString& path) const {
  auto at = locate(path);
  if (!at) return std::unexpected(at.error());
  if (at->names.empty()) return failure<Found>(win32_error::kAccessDenied);
  auto dir = walk(at->parent(), true);
  if (!dir) {
    if (dir.error().is_os(win32_error::kFileNotFound)) {
      return failure<Found>(win32_error::kPathNotFound);
    }
    return std::unexpected(dir.error());
  }
  if (!dir->node->is_directory()) return failure<Found>(win32_error::kPathNotFound);
  Found found;
  found.parent = dir->node;
  found.name = at->names.back();
  found.location = dir->location;
  found.location.names.push_back(found.name);
  const auto child = dir->node->children.find(fold_name(found.name));
  if (child != dir->node->children.end()) found.node = child->second;
  return found;
}

FakeOs::Found FakeOs::must_find(const OsString& path, bool follow_final) const {
  const Quiet quiet(*this);
  auto found = find(path, follow_final);
  if (!found) {
    ADD_FAILURE() << "FakeOs: no " << path << ": " << found.error().text();
    return Found{};
  }
  return *found;
}

std::string FakeOs::path_key(const OsString& path) const {
  auto at = locate(path);
  return fold_name(at ? at->text() : path);
}

FileMetadata FakeOs::metadata_of(const Node& node) const {
  FileMetadata meta;
  meta.attributes = node.extra_attributes;
  if (node.has_directory_attribute()) meta.attributes |= file_attribute::kDirectory;
  switch (node.kind) {
    case Node::Kind::Symlink:
      meta.reparse_tag = reparse_tag::kSymlink;
      break;
    case Node::Kind::Junction:
      meta.reparse_tag = reparse_tag::kMountPoint;
      break;
    case Node::Kind::Reparse:
      meta.reparse_tag = node.tag;
      break;
    default:
      break;
  }
  if (meta.reparse_tag != 0) meta.attributes |= file_attribute::kReparsePoint;
  if (meta.attributes == 0) meta.attributes = file_attribute::kNormal;
  if (!node.has_directory_attribute()) meta.size = node.content.size();
  meta.last_write = node.last_write;
  return meta;
}

std::uint64_t FakeOs::filetime_now() const {
  return kUnixEpochFileTime + system_ms_ * 10000;
}

bool FakeOs::is_locked(const Node& node) const {
  return node.locked_until > monotonic_;
}

// --- set-up ---

std::shared_ptr<FakeOs::Node> FakeOs::add_node(const OsString& path, std::shared_ptr<Node> node) {
  const Quiet quiet(*this);
  auto at = locate(path);
  if (!at || at->names.empty()) {
    ADD_FAILURE() << "FakeOs: cannot add " << path;
    return node;
  }
  // Make the missing parents; links already on the way are followed.
  Location prefix = *at;
  prefix.names.clear();
  prefix.trailing_separator = false;
  auto dir = walk(prefix, true);
  if (!dir) {
    ADD_FAILURE() << "FakeOs: no root for " << path << ": " << dir.error().text();
    return node;
  }
  std::shared_ptr<Node> current = dir->node;
  for (std::size_t i = 0; i + 1 < at->names.size(); ++i) {
    prefix.names.push_back(at->names[i]);
    auto next = walk(prefix, true);
    if (next && next->node->is_directory()) {
      current = next->node;
      continue;
    }
    if (next || current->children.contains(fold_name(at->names[i]))) {
      ADD_FAILURE() << "FakeOs: not a directory on the way to " << path;
      return node;
    }
    auto made = std::make_shared<Node>();
    made->kind = Node::Kind::Directory;
    made->name = at->names[i];
    made->last_write = filetime_now();
    touch(*current);
    current->children[fold_name(made->name)] = made;
    current = made;
  }
  node->name = at->names.back();
  if (node->last_write == 0) node->last_write = filetime_now();
  touch(*current);
  current->children[fold_name(node->name)] = node;
  return node;
}

void FakeOs::add_file(const OsString& path, std::string_view content) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::File;
  node->extra_attributes = file_attribute::kArchive;
  node->content = std::string(content);
  add_node(path, std::move(node));
}

void FakeOs::add_dir(const OsString& path) {
  const Quiet quiet(*this);
  auto existing = find(path, true);
  if (existing && existing->node->is_directory()) return;
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Directory;
  add_node(path, std::move(node));
}

void FakeOs::add_symlink(const OsString& path, const OsString& target, bool is_dir) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Symlink;
  node->target = target;
  node->link_to_directory = is_dir;
  add_node(path, std::move(node));
}

void FakeOs::add_junction(const OsString& path, const OsString& target) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Junction;
  node->target = target.starts_with("\\??\\") ? target : "\\??\\" + target;
  add_node(path, std::move(node));
}

void FakeOs::add_reparse_point(const OsString& path, std::uint32_t tag, bool is_dir,
                               std::string_view content) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Reparse;
  node->tag = tag;
  node->reparse_directory = is_dir;
  node->content = std::string(content);
  add_node(path, std::move(node));
}

void FakeOs::remove(const OsString& path) {
  const Quiet quiet(*this);
  auto found = find_parent(path);
  if (!found || !found->node) {
    ADD_FAILURE() << "FakeOs: nothing to remove at " << path;
    return;
  }
  touch(*found->parent);
  found->parent->children.erase(fold_name(found->name));
}

void FakeOs::set_content(const OsString& path, std::string_view content) {
  if (auto found = must_find(path, true); found.node) {
    found.node->content = std::string(content);
    found.node->last_write = filetime_now();
  }
}

void FakeOs::set_attributes(const OsString& path, std::uint32_t attributes) {
  if (auto found = must_find(path, false); found.node) {
    found.node->extra_attributes =
        attributes & ~(file_attribute::kDirectory | file_attribute::kReparsePoint);
  }
}

void FakeOs::set_read_only(const OsString& path, bool read_only) {
  if (auto found = must_find(path, false); found.node) {
    if (read_only) {
      found.node->extra_attributes |= file_attribute::kReadOnly;
    } else {
      found.node->extra_attributes &= ~file_attribute::kReadOnly;
    }
  }
}

void FakeOs::set_last_write(const OsString& path, std::uint64_t filetime) {
  if (auto found = must_find(path, false); found.node) found.node->last_write = filetime;
}

void FakeOs::set_drive_type(char letter, DriveType type) {
  Drive& drive = drives_[upper(letter)];
  drive.type = type;
  const bool has_files = type != DriveType::Unknown && type != DriveType::NoRootDir;
  if (has_files && !drive.root) {
    drive.root = std::make_shared<Node>();
    drive.root->kind = Node::Kind::Directory;
  }
  if (!has_files) drive.root.reset();
}

void FakeOs::set_dos_device_target(char letter, const OsString& target) {
  Drive& drive = drives_[upper(letter)];
  if (!drive.root) {
    drive.root = std::make_shared<Node>();
    drive.root->kind = Node::Kind::Directory;
  }
  drive.dos_device_target = target;
}

void FakeOs::add_share(const OsString& unc_root) {
  auto at = locate_from(unc_root, Location{});
  if (!at || at->drive != 0) {
    ADD_FAILURE() << "FakeOs: not a share: " << unc_root;
    return;
  }
  auto& root = shares_[at->share_key];
  if (!root) {
    root = std::make_shared<Node>();
    root->kind = Node::Kind::Directory;
  }
}

void FakeOs::set_cwd(const OsString& absolute_path) {
  auto at = locate_from(absolute_path, Location{});
  if (!at) {
    ADD_FAILURE() << "FakeOs: the current directory must be absolute: " << absolute_path;
    return;
  }
  at->trailing_separator = false;
  cwd_ = at->text();
}

// --- inspection ---

bool FakeOs::exists(const OsString& path) const {
  const Quiet quiet(*this);
  return find(path, false).has_value();
}

std::optional<std::string> FakeOs::file_content(const OsString& path) const {
  const Quiet quiet(*this);
  auto found = find(path, true);
  if (!found || found->node->is_directory()) return std::nullopt;
  return found->node->content;
}

std::optional<FileMetadata> FakeOs::peek_metadata(const OsString& path) const {
  const Quiet quiet(*this);
  auto found = find(path, false);
  if (!found) return std::nullopt;
  return metadata_of(*found->node);
}

std::vector<std::string> FakeOs::names_in(const OsString& dir) const {
  const Quiet quiet(*this);
  std::vector<std::string> names;
  auto found = find(dir, true);
  if (!found || !found->node->is_directory()) return names;
  for (const auto& [key, child] : found->node->children) names.push_back(child->name);
  return names;
}

}  // namespace okapi
