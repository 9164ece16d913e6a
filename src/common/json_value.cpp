#include "common/json_value.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>
#include <vector>

namespace okapi {
namespace {

// Objects up to this size look for repeated names pairwise; larger ones sort.
constexpr std::size_t kPairwiseDuplicateLimit = 16;

bool has_repeated_name(const JsonValue::Object& members) {
  for (std::size_t i = 1; i < members.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (members[i].first == members[j].first) return true;
    }
  }
  return false;
}

// A repeated name keeps the place of its first occurrence and the value of its
// last one; the later occurrences go.
void replace_duplicates(JsonValue::Object& members) {
  if (members.size() < 2) return;
  if (members.size() <= kPairwiseDuplicateLimit && !has_repeated_name(members)) return;

  std::vector<std::uint32_t> order(members.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return members[a].first < members[b].first;
  });
  std::vector<bool> dropped(members.size(), false);
  for (std::size_t run = 0; run < order.size();) {
    std::size_t end = run + 1;
    while (end < order.size() && members[order[end]].first == members[order[run]].first) ++end;
    if (end - run > 1) {
      members[order[run]].second = std::move(members[order[end - 1]].second);
      for (std::size_t k = run + 1; k < end; ++k) dropped[order[k]] = true;
    }
    run = end;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (dropped[i]) continue;
    if (kept != i) members[kept] = std::move(members[i]);
    ++kept;
  }
  members.resize(kept);
}

// RFC 6901 reference token: "~1" is '/', "~0" is '~', any other '~' is invalid.
std::optional<std::string> unescape_token(std::string_view token) {
  std::string name;
  name.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] != '~') {
      name.push_back(token[i]);
      continue;
    }
    if (i + 1 >= token.size()) return std::nullopt;
    const char code = token[++i];
    if (code == '0') {
      name.push_back('~');
    } else if (code == '1') {
      name.push_back('/');
    } else {
      return std::nullopt;
    }
  }
  return name;
}

// Decimal digits without a leading zero ("0" itself is fine).
std::optional<std::size_t> array_index(std::string_view token) {
  if (token.empty() || (token.size() > 1 && token[0] == '0')) return std::nullopt;
  std::size_t index = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
  if (ec != std::errc{} || end != token.data() + token.size()) return std::nullopt;
  return index;
}

}  // namespace

JsonKind JsonValue::kind() const {
  switch (data.index()) {
    case 0:
      return JsonKind::Null;
    case 1:
      return std::get<bool>(data) ? JsonKind::True : JsonKind::False;
    case 2:
      return JsonKind::Number;
    case 3:
      return JsonKind::String;
    case 4:
      return JsonKind::Array;
    default:
      return JsonKind::Object;
  }
}

bool JsonValue::is_null() const {
  return std::holds_alternative<std::monostate>(data);
}
const bool* JsonValue::as_bool() const {
  return std::get_if<bool>(&data);
}
const JsonNumber* JsonValue::as_number() const {
  return std::get_if<JsonNumber>(&data);
}
const std::string* JsonValue::as_string() const {
  return std::get_if<std::string>(&data);
}
const JsonValue::Array* JsonValue::as_array() const {
  return std::get_if<Array>(&data);
}
const JsonValue::Object* JsonValue::as_object() const {
  return std::get_if<Object>(&data);
}

const JsonValue* JsonValue::member(std::string_view name) const {
  const Object* members = as_object();
  if (members == nullptr) return nullptr;
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->first == name) return &it->second;
  }
  return nullptr;
}

const JsonValue* JsonValue::pointer(std::string_view json_pointer) const {
  const JsonValue* at = this;
  if (json_pointer.empty()) return at;
  if (json_pointer.front() != '/') return nullptr;
  std::string_view rest = json_pointer.substr(1);
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view token = rest.substr(0, slash);
    if (const Array* elements = at->as_array()) {
      const auto index = array_index(token);
      if (!index || *index >= elements->size()) return nullptr;
      at = &(*elements)[*index];
    } else {
      const auto name = unescape_token(token);
      if (!name) return nullptr;
      at = at->member(*name);
      if (at == nullptr) return nullptr;
    }
    if (slash == std::string_view::npos) return at;
    rest.remove_prefix(slash + 1);
  }
}

JsonResult<JsonValue> JsonValue::read(JsonReader& reader, Duplicates duplicates) {
  // The open containers, innermost last. Their children gather on two shared
  // stacks and move into one exactly sized vector when the container closes,
  // which spares the repeated growth of every array and object. Each value is
  // read straight into its slot: the result, an element or a member's value.
  enum class Place { kResult, kElement, kMember };
  struct Slot {
    Place place;
    std::size_t index;
  };
  struct Open {
    bool object;
    std::size_t first;  // index of the container's first child on its stack
    Slot slot;          // where the finished container goes
  };
  JsonValue result;
  std::vector<Open> open;
  Array elements;
  Object members;  // the last one of an open object waits for its value
  const auto at = [&](Slot slot) -> JsonValue& {
    switch (slot.place) {
      case Place::kElement:
        return elements[slot.index];
      case Place::kMember:
        return members[slot.index].second;
      case Place::kResult:
        break;
    }
    return result;
  };

  for (;;) {
    Slot slot{Place::kResult, 0};
    if (!open.empty()) {
      if (open.back().object) {
        slot = {Place::kMember, members.size() - 1};
      } else {
        elements.emplace_back();
        slot = {Place::kElement, elements.size() - 1};
      }
    }

    // Read one value: a scalar, or the opening of a container.
    const auto kind = reader.peek();
    if (!kind) return std::unexpected(kind.error());
    switch (*kind) {
      case JsonKind::Null: {
        if (auto r = reader.read_null(); !r) return std::unexpected(r.error());
        break;
      }
      case JsonKind::False:
      case JsonKind::True: {
        auto r = reader.read_bool();
        if (!r) return std::unexpected(r.error());
        at(slot).data = *r;
        break;
      }
      case JsonKind::Number: {
        auto r = reader.read_number();
        if (!r) return std::unexpected(r.error());
        at(slot).data = *r;
        break;
      }
      case JsonKind::String: {
        auto r = reader.read_string();
        if (!r) return std::unexpected(r.error());
        at(slot).data = std::move(*r);
        break;
      }
      case JsonKind::Array: {
        if (auto r = reader.begin_array(); !r) return std::unexpected(r.error());
        open.push_back(Open{false, elements.size(), slot});
        break;
      }
      case JsonKind::Object: {
        if (auto r = reader.begin_object(); !r) return std::unexpected(r.error());
        open.push_back(Open{true, members.size(), slot});
        break;
      }
    }

    // Step to the next element or member, closing finished containers.
    for (;;) {
      if (open.empty()) return result;
      const Open current = open.back();
      if (current.object) {
        auto name = reader.next_member();
        if (!name) return std::unexpected(name.error());
        if (*name) {
          members.emplace_back().first = std::move(**name);
          break;
        }
        const auto first = members.begin() + static_cast<std::ptrdiff_t>(current.first);
        Object object(std::make_move_iterator(first), std::make_move_iterator(members.end()));
        members.erase(first, members.end());
        if (duplicates == Duplicates::kReplace) replace_duplicates(object);
        at(current.slot).data = std::move(object);
      } else {
        auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (*more) break;
        const auto first = elements.begin() + static_cast<std::ptrdiff_t>(current.first);
        Array array(std::make_move_iterator(first), std::make_move_iterator(elements.end()));
        elements.erase(first, elements.end());
        at(current.slot).data = std::move(array);
      }
      open.pop_back();
    }
  }
}

JsonResult<JsonValue> JsonValue::parse(std::string_view text, unsigned max_depth,
                                       LoneSurrogates lone_surrogates) {
  JsonReader reader(text, max_depth, lone_surrogates);
  auto value = read(reader, Duplicates::kReplace);
  if (!value) return value;
  if (auto end = reader.finish(); !end) return std::unexpected(end.error());
  return value;
}

}  // namespace okapi
