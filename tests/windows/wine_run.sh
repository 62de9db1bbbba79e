#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in the test prefix: CMake's emulator for the
# Windows build (the build's own tools and ctest's test programs run through it).
#   SORVANE_WINE_PREFIX  the prefix (default: wine/ in the tool chain's cache folder)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
wine_env "${SORVANE_WINE_PREFIX:-${SORVANE_WINDOWS_CACHE:-$HOME/.cache/sorvane-windows}/wine}"
# Qt's offscreen platform (the suites') has no system fonts on Windows: it reads the fonts of one
# folder, named by QT_QPA_FONTDIR. Wine hands no QT_ variable on from Linux, so the prefix's own
# environment names the folder of the font the prefix answers a Windows desk's Chinese font names
# with: the suites lay out and measure captions in the font the program is shown in.
if [ ! -f "$WINEPREFIX/.sorvane-fontdir" ]; then
  font=$(fc-match -f '%{file}' 'WenQuanYi Micro Hei' 2>/dev/null || true)
  if [ -f "$font" ]; then
    wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ /d "Z:$(dirname "$font" | tr / '\\')" /f >/dev/null 2>&1
    touch "$WINEPREFIX/.sorvane-fontdir"
  fi
fi
exec wine "$@"
