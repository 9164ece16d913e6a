#include "config/json_value_equal.h"

#include <algorithm>

namespace okapi {
namespace {

bool numbers_equal(const JsonNumber& a, const JsonNumber& b) {
  if (a.form != b.form) return false;
  switch (a.form) {
    case JsonNumber::Form::Unsigned:
      return a.u == b.u;
    case JsonNumber::Form::Signed:
      return a.i == b.i;
    case JsonNumber::Form::Double:
      break;
  }
  return a.d == b.d;
}

}  // namespace

bool json_value_equal(const JsonValue& a, const JsonValue& b) {
  if (a.data.index() != b.data.index()) return false;
  if (const bool* x = a.as_bool()) return *x == *b.as_bool();
  if (const JsonNumber* x = a.as_number()) return numbers_equal(*x, *b.as_number());
  if (const std::string* x = a.as_string()) return *x == *b.as_string();
  if (const JsonValue::Array* x = a.as_array()) {
    return std::ranges::equal(*x, *b.as_array(), json_value_equal);
  }
  if (const JsonValue::Object* x = a.as_object()) {
    return std::ranges::equal(*x, *b.as_object(), [](const auto& m, const auto& n) {
      return m.first == n.first && json_value_equal(m.second, n.second);
    });
  }
  return true;  // both null
}

}  // namespace okapi
