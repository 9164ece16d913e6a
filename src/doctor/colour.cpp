#include "doctor/colour.h"

namespace okapi {

bool use_colour(const StdoutFacts& facts, const std::optional<OsString>& no_color) {
  if (!facts.is_console || !facts.shows_colour) return false;
  return !no_color || no_color->empty();
}

}  // namespace okapi
