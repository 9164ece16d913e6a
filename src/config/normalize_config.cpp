#include <algorithm>
#include <cmath>

#include "config/config.h"

namespace okapi {

void normalize_config(Config& config) {
  float& size = config.font.size;
  size = std::isfinite(size) ? std::clamp(size, kMinFontSize, kMaxFontSize) : kDefaultFontSize;
  config.terminal.scrollback = std::min(config.terminal.scrollback, kMaxScrollback);
}

}  // namespace okapi
