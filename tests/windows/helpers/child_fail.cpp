// Fails the way Git does outside a repository: a message on standard error, exit code 128.
#include "child_io.h"

int wmain() {
  okapi::child::write_err("fatal: not a git repository (or any of the parent directories): .git\n");
  return 128;
}
