#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in the test prefix: CMake's emulator for the
# Windows build (the build's own tools and ctest's test programs run through it).
#   SORVANE_WINE_PREFIX  the prefix (default: wine/ in the tool chain's cache folder)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
wine_env "${SORVANE_WINE_PREFIX:-${SORVANE_WINDOWS_CACHE:-$HOME/.cache/sorvane-windows}/wine}"
exec wine "$@"
