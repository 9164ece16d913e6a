#!/usr/bin/env bash
# Runs the network-drive cases of windows_tests in a Wine prefix of their own,
# in which drive N: is configured as a network drive. The shared test prefix is
# left alone: changing drive types needs a restart of the Wine server.
#
#   network_drive_test.sh <cmake/wine-run> <windows_tests.exe>
set -euo pipefail
wine_run="$1"
tests="$2"
prefix="${OKAPI_NETDRIVE_WINEPREFIX:-${TMPDIR:-/tmp}/okapi-wine-netdrive}"
share="$prefix-share"

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY

mkdir -p "$(dirname "$prefix")" "$share"
(
  flock 9
  if [ ! -f "$prefix/.okapi-netdrive-ready" ]; then
    OKAPI_WINEPREFIX="$prefix" "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1 || true
    ln -sfn "$share" "$prefix/dosdevices/n:"
    wine reg add 'HKLM\Software\Wine\Drives' /v n: /t REG_SZ /d network /f </dev/null >/dev/null 2>&1
    # The drive type is read when the server starts.
    wineserver -k || true
    wineserver -w || true
    touch "$prefix/.okapi-netdrive-ready"
  fi
) 9>"$prefix-setup.lock"

# Start the server and the prefix's services detached from our output first:
# started by the test run itself, they would hold ctest's pipe open after it.
OKAPI_WINEPREFIX="$prefix" "$wine_run" cmd /c exit </dev/null >/dev/null 2>&1 || true

OKAPI_WINEPREFIX="$prefix" OKAPI_NETWORK_DRIVE=N \
  exec "$wine_run" "$tests" --gtest_filter='GitPathsWine.NetworkDrive*'
