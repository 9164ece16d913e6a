#include "config/config.h"

namespace okapi {

// The records' member initialisers are the defaults of every field.
Config default_config() {
  return Config{};
}

}  // namespace okapi
