#include "common/win_path.h"

#include <algorithm>

#include "common/text.h"

namespace okapi {
namespace {

bool is_sep(char c) {
  return c == '\\' || c == '/';
}

bool is_drive(std::string_view s) {
  return s.size() >= 2 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) &&
         s[1] == ':';
}

// The next component up to a separator ('\' only when verbatim) and what follows it.
std::pair<std::string_view, std::string_view> next_component(std::string_view s, bool verbatim) {
  const auto at = verbatim ? s.find('\\') : s.find_first_of("\\/");
  if (at == std::string_view::npos) return {s, {}};
  return {s.substr(0, at), s.substr(at + 1)};
}

struct ParsedPrefix {
  PathPrefix prefix;
  std::size_t length;  // bytes of the text the prefix occupies
};

std::optional<ParsedPrefix> parse_prefix(std::string_view text) {
  auto make = [&](PrefixKind kind, std::size_t length, std::string_view first,
                  std::string_view second) {
    return ParsedPrefix{PathPrefix{kind, text.substr(0, length), first, second}, length};
  };
  auto end_of = [&](std::string_view part) {
    return static_cast<std::size_t>(part.data() + part.size() - text.data());
  };
  if (text.size() >= 2 && is_sep(text[0]) && is_sep(text[1])) {
    const std::string_view rest = text.substr(2);
    if (text.starts_with("\\\\?\\")) {
      const std::string_view after = text.substr(4);
      if (after.starts_with("UNC\\")) {
        // \\?\UNC\server\share
        auto [server, tail] = next_component(after.substr(4), true);
        if (tail.empty()) return make(PrefixKind::VerbatimUnc, end_of(server), server, {});
        auto [share, unused] = next_component(tail, true);
        return make(PrefixKind::VerbatimUnc, end_of(share), server, share);
      }
      auto [name, tail] = next_component(after, true);
      if (name.size() == 2 && is_drive(name)) {
        // \\?\C:
        return make(PrefixKind::VerbatimDisk, end_of(name), name.substr(0, 1), {});
      }
      // \\?\anything
      return make(PrefixKind::Verbatim, end_of(name), name, {});
    }
    if (rest.size() >= 2 && (rest[0] == '.' || rest[0] == '?') && is_sep(rest[1])) {
      // \\.\device (and //?/x, which Windows normalises like a device path)
      auto [name, tail] = next_component(rest.substr(2), false);
      return make(PrefixKind::DeviceNs, end_of(name), name, {});
    }
    // Windows reads every other path that starts with two separators as UNC.
    auto [server, tail] = next_component(rest, false);
    auto [share, unused] = next_component(tail, false);
    if (!share.empty()) {
      // \\server\share
      return make(PrefixKind::Unc, end_of(share), server, share);
    }
    // \\server, \\server\ (no share)
    return make(PrefixKind::Unc, end_of(server), server, {});
  }
  if (is_drive(text)) {
    // C:
    return make(PrefixKind::Disk, 2, text.substr(0, 1), {});
  }
  return std::nullopt;
}

struct Span {
  ComponentKind kind;
  std::size_t offset;
  std::size_t length;
};

struct Parsed {
  std::optional<ParsedPrefix> prefix;
  bool physical_root = false;
  std::vector<Span> spans;
};

Parsed parse(std::string_view text) {
  Parsed p;
  p.prefix = parse_prefix(text);
  std::size_t pos = p.prefix ? p.prefix->length : 0;
  const bool verbatim = p.prefix && p.prefix->prefix.is_verbatim();
  auto sep = [&](char c) { return verbatim ? c == '\\' : is_sep(c); };
  if (p.prefix) p.spans.push_back({ComponentKind::Prefix, 0, p.prefix->length});
  if (pos < text.size() && sep(text[pos])) {
    p.physical_root = true;
    p.spans.push_back({ComponentKind::Root, pos, 1});
    ++pos;
  } else if (p.prefix && p.prefix->prefix.kind != PrefixKind::Disk && !verbatim) {
    // UNC and device prefixes are rooted even without a separator.
    p.spans.push_back({ComponentKind::Root, pos, 0});
  }
  const bool relative = !p.prefix && !p.physical_root;
  bool first = true;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && !sep(text[end])) ++end;
    const std::string_view name = text.substr(pos, end - pos);
    if (!name.empty()) {
      if (verbatim) {
        p.spans.push_back({ComponentKind::Normal, pos, name.size()});
      } else if (name == ".") {
        if (first && relative) p.spans.push_back({ComponentKind::CurDir, pos, 1});
      } else if (name == "..") {
        p.spans.push_back({ComponentKind::ParentDir, pos, 2});
      } else {
        p.spans.push_back({ComponentKind::Normal, pos, name.size()});
      }
      first = false;
    }
    pos = end + 1;
  }
  return p;
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Orders prefixes by kind, then drive letter without case, then names exactly.
std::strong_ordering compare_prefix(const PathPrefix& a, const PathPrefix& b) {
  if (auto c = static_cast<int>(a.kind) <=> static_cast<int>(b.kind); c != 0) return c;
  if (a.is_disk()) return upper(a.first[0]) <=> upper(b.first[0]);
  if (auto c = a.first.compare(b.first) <=> 0; c != 0) return c;
  return a.second.compare(b.second) <=> 0;
}

std::strong_ordering compare_paths(const WinPath& a, const WinPath& b) {
  const auto pa = parse(a.text());
  const auto pb = parse(b.text());
  const std::size_t n = std::min(pa.spans.size(), pb.spans.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Span& x = pa.spans[i];
    const Span& y = pb.spans[i];
    if (auto c = static_cast<int>(x.kind) <=> static_cast<int>(y.kind); c != 0) return c;
    if (x.kind == ComponentKind::Prefix) {
      if (auto c = compare_prefix(pa.prefix->prefix, pb.prefix->prefix); c != 0) return c;
    } else if (x.kind == ComponentKind::Normal) {
      const auto sx = std::string_view(a.text()).substr(x.offset, x.length);
      const auto sy = std::string_view(b.text()).substr(y.offset, y.length);
      if (auto c = sx.compare(sy) <=> 0; c != 0) return c;
    }
  }
  return pa.spans.size() <=> pb.spans.size();
}

}  // namespace

std::optional<PathPrefix> WinPath::prefix() const {
  auto p = parse_prefix(text_);
  if (!p) return std::nullopt;
  return p->prefix;
}

bool WinPath::has_root() const {
  const auto p = parse(text_);
  return p.physical_root || (p.prefix && p.prefix->prefix.kind != PrefixKind::Disk);
}

bool WinPath::is_absolute() const {
  return has_root() && prefix().has_value();
}

std::vector<PathComponent> WinPath::components() const {
  const auto p = parse(text_);
  std::vector<PathComponent> out;
  out.reserve(p.spans.size());
  for (const auto& s : p.spans) {
    out.push_back({s.kind, std::string_view(text_).substr(s.offset, s.length)});
  }
  return out;
}

WinPath WinPath::join(const WinPath& right) const {
  const auto rp = parse(right.text());
  // An absolute right side, or one with its own prefix, replaces the left.
  if (right.is_absolute() || rp.prefix) return right;
  const auto lp = parse(text_);
  const bool left_verbatim = lp.prefix && lp.prefix->prefix.is_verbatim();
  if (left_verbatim) {
    // Verbatim paths are never normalised by the system, so build the joined form here.
    std::string out = text_;
    if (rp.physical_root) out.resize(lp.prefix->length);
    for (const auto& s : rp.spans) {
      const auto name = std::string_view(right.text()).substr(s.offset, s.length);
      switch (s.kind) {
        case ComponentKind::Root:
          out.push_back('\\');
          break;
        case ComponentKind::CurDir:
          break;
        case ComponentKind::ParentDir: {
          if (auto parent = WinPath(out).parent()) out = parent->text();
          break;
        }
        default:
          if (!out.empty() && out.back() != '\\') out.push_back('\\');
          out.append(name);
      }
    }
    return WinPath(std::move(out));
  }
  if (rp.physical_root) {
    // \x keeps the left side's prefix.
    const std::size_t keep = lp.prefix ? lp.prefix->length : 0;
    return WinPath(text_.substr(0, keep) + right.text());
  }
  std::string out = text_;
  const bool bare_drive =
      lp.prefix && lp.prefix->prefix.kind == PrefixKind::Disk && lp.prefix->length == text_.size();
  if (!out.empty() && !is_sep(out.back()) && !bare_drive) out.push_back('\\');
  out += right.text();
  return WinPath(std::move(out));
}

std::optional<WinPath> WinPath::parent() const {
  const auto p = parse(text_);
  if (p.spans.empty()) return std::nullopt;
  const Span& last = p.spans.back();
  if (last.kind == ComponentKind::Prefix || last.kind == ComponentKind::Root) return std::nullopt;
  if (p.spans.size() == 1) return WinPath(std::string());
  const Span& before = p.spans[p.spans.size() - 2];
  return WinPath(text_.substr(0, before.offset + before.length));
}

std::optional<std::string_view> WinPath::file_name() const {
  const auto p = parse(text_);
  if (p.spans.empty() || p.spans.back().kind != ComponentKind::Normal) return std::nullopt;
  return std::string_view(text_).substr(p.spans.back().offset, p.spans.back().length);
}

std::optional<std::string_view> WinPath::extension() const {
  const auto name = file_name();
  if (!name) return std::nullopt;
  const auto dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

bool operator==(const WinPath& a, const WinPath& b) {
  return compare_paths(a, b) == 0;
}

std::strong_ordering operator<=>(const WinPath& a, const WinPath& b) {
  return compare_paths(a, b);
}

}  // namespace okapi
