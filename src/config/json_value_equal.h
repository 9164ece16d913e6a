#pragma once
// Structural equality of JSON value trees: same kinds, same numbers (by their
// exact form), same strings, and object members pairwise in the same order.

#include "common/json_value.h"

namespace okapi {

[[nodiscard]] bool json_value_equal(const JsonValue& a, const JsonValue& b);

}  // namespace okapi
