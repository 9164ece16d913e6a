// Prints what `git rev-parse --abbrev-ref HEAD` prints on a branch and exits 0.
#include "child_io.h"

int wmain() {
  return okapi::child::write_out("main\n") ? 0 : 1;
}
