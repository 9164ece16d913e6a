#include "status/status_input.h"

#include <array>
#include <vector>

#include "common/text.h"
#include "status/sanitize.h"

namespace okapi {
namespace {

// The document is walked once with the pull reader and only the members on the
// seven lookup paths are kept, so a large document costs no tree in memory.
// Everything else is still read through (strictness and the nesting limit apply
// to the whole text).

enum class Field {
  None,
  Model,
  WorkspaceDir,
  Cwd,
  Context,
  FiveHour,
  FiveHourResets,
  SevenDay,
  Agent
};

struct PathNode {
  int parent;
  std::string_view name;
  Field field;  // None for an inner node
};

constexpr int kRoot = 0;
constexpr int kNoNode = -1;

constexpr std::array<PathNode, 16> kPaths{{
    {kNoNode, "", Field::None},                // 0  the document
    {0, "model", Field::None},                 // 1
    {1, "display_name", Field::Model},         // 2
    {0, "workspace", Field::None},             // 3
    {3, "current_dir", Field::WorkspaceDir},   // 4
    {0, "cwd", Field::Cwd},                    // 5
    {0, "context_window", Field::None},        // 6
    {6, "used_percentage", Field::Context},    // 7
    {0, "rate_limits", Field::None},           // 8
    {8, "five_hour", Field::None},             // 9
    {9, "used_percentage", Field::FiveHour},   // 10
    {9, "resets_at", Field::FiveHourResets},   // 11
    {8, "seven_day", Field::None},             // 12
    {12, "used_percentage", Field::SevenDay},  // 13
    {0, "agent", Field::None},                 // 14
    {14, "name", Field::Agent},                // 15
}};

int child_node(int node, std::string_view name) {
  if (node == kNoNode) return kNoNode;
  for (int i = 1; i < static_cast<int>(kPaths.size()); ++i) {
    if (kPaths[i].parent == node && kPaths[i].name == name) return i;
  }
  return kNoNode;
}

bool is_under(int node, int ancestor) {
  for (; node != kNoNode; node = kPaths[node].parent) {
    if (node == ancestor) return true;
  }
  return false;
}

// Raw values as found, before the type and text rules turn them into a StatusInput.
struct Found {
  std::optional<std::string> model, workspace_dir, cwd, agent;
  std::optional<double> context, five_hour, five_hour_resets, seven_day;

  std::optional<std::string>* text(Field f) {
    switch (f) {
      case Field::Model:
        return &model;
      case Field::WorkspaceDir:
        return &workspace_dir;
      case Field::Cwd:
        return &cwd;
      case Field::Agent:
        return &agent;
      default:
        return nullptr;
    }
  }
  std::optional<double>* number(Field f) {
    switch (f) {
      case Field::Context:
        return &context;
      case Field::FiveHour:
        return &five_hour;
      case Field::FiveHourResets:
        return &five_hour_resets;
      case Field::SevenDay:
        return &seven_day;
      default:
        return nullptr;
    }
  }
  // A repeated member replaces the earlier one, with everything found beneath it.
  void forget_under(int node) {
    for (int i = 0; i < static_cast<int>(kPaths.size()); ++i) {
      if (kPaths[i].field == Field::None || !is_under(i, node)) continue;
      if (auto* t = text(kPaths[i].field)) t->reset();
      if (auto* n = number(kPaths[i].field)) n->reset();
    }
  }
};

struct Frame {
  bool is_object;
  int node;  // kNoNode inside containers that hold nothing of interest
};

class StatusWalker {
 public:
  explicit StatusWalker(std::string_view text) : reader_(text) {}

  JsonResult<Found> walk() {
    if (auto r = value(kRoot); !r) return std::unexpected(r.error());
    while (!stack_.empty()) {
      const Frame frame = stack_.back();
      if (frame.is_object) {
        auto name = reader_.next_member();
        if (!name) return std::unexpected(name.error());
        if (!*name) {
          stack_.pop_back();
          continue;
        }
        const int node = child_node(frame.node, **name);
        if (node != kNoNode) found_.forget_under(node);
        if (auto r = value(node); !r) return std::unexpected(r.error());
      } else {
        auto more = reader_.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) {
          stack_.pop_back();
          continue;
        }
        if (auto r = value(kNoNode); !r) return std::unexpected(r.error());
      }
    }
    if (auto r = reader_.finish(); !r) return std::unexpected(r.error());
    return std::move(found_);
  }

 private:
  // Reads the value at the reader's position, which sits at `node` of the paths.
  JsonResult<void> value(int node) {
    auto kind = reader_.peek();
    if (!kind) return std::unexpected(kind.error());
    const Field field = node == kNoNode ? Field::None : kPaths[node].field;

    if (*kind == JsonKind::String) {
      if (auto* slot = found_.text(field)) {
        auto s = reader_.read_string();
        if (!s) return std::unexpected(s.error());
        *slot = std::move(*s);
        return {};
      }
      return reader_.skip_value();
    }
    if (*kind == JsonKind::Number) {
      // Read even when unused, so that a number beyond the double range fails everywhere.
      auto n = reader_.read_number();
      if (!n) return std::unexpected(n.error());
      if (auto* slot = found_.number(field)) *slot = n->as_double();
      return {};
    }
    if (*kind == JsonKind::Object) {
      if (auto r = reader_.begin_object(); !r) return r;
      // Only inner nodes lead anywhere; a leaf holding an object is read through.
      stack_.push_back({true, field == Field::None ? node : kNoNode});
      return {};
    }
    if (*kind == JsonKind::Array) {
      if (auto r = reader_.begin_array(); !r) return r;
      stack_.push_back({false, kNoNode});
      return {};
    }
    return reader_.skip_value();  // null, true, false
  }

  JsonReader reader_;
  std::vector<Frame> stack_;
  Found found_;
};

std::optional<std::string> cleaned(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return sanitize_display_text(*text);
}

std::optional<std::string> directory(std::optional<std::string>& text) {
  if (text && is_acceptable_directory_text(*text)) return std::move(text);
  return std::nullopt;
}

}  // namespace

bool is_acceptable_directory_text(std::string_view text) {
  if (text.empty()) return false;
  std::size_t chars = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = decode_utf8_at(text, pos);
    if (!c) return false;
    if (*c <= 0x1F || (*c >= 0x7F && *c <= 0x9F)) return false;
    if (++chars > kMaxDirectoryChars) return false;
  }
  return true;
}

JsonResult<StatusInput> read_status_input(std::string_view text) {
  auto found = StatusWalker(text).walk();
  if (!found) return std::unexpected(found.error());

  StatusInput input;
  input.model = cleaned(found->model);
  input.cwd = directory(found->workspace_dir);
  if (!input.cwd) input.cwd = directory(found->cwd);
  input.context_pct = found->context;
  input.five_hour_pct = found->five_hour;
  input.five_hour_resets_at = found->five_hour_resets;
  input.seven_day_pct = found->seven_day;
  input.agent = cleaned(found->agent);
  return input;
}

}  // namespace okapi
