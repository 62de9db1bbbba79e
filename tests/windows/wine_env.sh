# Sourced by the scripts that run Windows programs under Wine. wine_env PREFIX sets up the
# environment of a Wine prefix (made on first use) in which the cross-built programs find their
# DLLs (Qt's, the libraries below it, the MinGW runtime) without copying them, and in which the
# Chinese fonts a Windows desk has are answered by the Debian font the Linux program uses.
#   SORVANE_WINDOWS_CACHE  the tool chain's cache folder (scripts/windows)
wine_env() {
  local prefix=$1
  local cache=${SORVANE_WINDOWS_CACHE:-$HOME/.cache/sorvane-windows}
  export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
  # A Chinese desk: Wine takes the Windows locale (zh-CN) and its code page (936) from the Linux
  # locale, when it is there (scripts/windows --test makes it).
  if locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then export LC_ALL=zh_CN.UTF-8; fi
  # No menu entries or file associations on this machine, no browser or .NET runtime to offer.
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  local runtime
  runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
  export WINEPATH="Z:${cache//\//\\}\\qt\\bin;Z:${cache//\//\\}\\win64\\bin;Z:${runtime//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
  if [ ! -f "$WINEPREFIX/.sorvane-ready" ]; then
    mkdir -p "$WINEPREFIX"
    wine wineboot --init >/dev/null 2>&1
    # Windows' own Chinese fonts (Microsoft YaHei, SimSun) are not Wine's to give: the desk's
    # font names are answered by WenQuanYi Micro Hei, which Wine finds through fontconfig.
    local name
    for name in "Microsoft YaHei" "SimSun" "NSimSun"; do
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$name" /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.sorvane-ready"
  fi
}
