#include "git/env_snapshot.h"

namespace okapi {

EnvSnapshot take_env_snapshot(Os& os) {
  EnvSnapshot snapshot;
  for (std::size_t i = 0; i < kGateVariableNames.size(); ++i) {
    snapshot.values[i] = os.get_env(kGateVariableNames[i]);
  }
  return snapshot;
}

}  // namespace okapi
