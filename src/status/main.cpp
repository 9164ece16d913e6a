// Entry point of okapi-status.exe (filled in by the status core).
int wmain() { return 0; }
