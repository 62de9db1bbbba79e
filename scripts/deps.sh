#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
packages=(
  cmake g++ make
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libpq-dev pkgconf qt6-qpa-plugins libgl-dev libx11-dev
  # writing .xlsx files: libxlsxwriter; reading them: minizip, the zip library libxlsxwriter
  # itself uses (QuaZip bundles a copy of it under the same names, which crashes a program that
  # also writes .xlsx)
  libminizip-dev libxlsxwriter-dev
  # the accounts' password hashes (Argon2id)
  libsodium-dev
  fonts-wqy-microhei
  ccache # only a speed-up: the build scripts compile through it when it is installed
  # xclip: the end-to-end journeys read back what an edit box shows through the clipboard
  xvfb xdotool xclip imagemagick trayer desktop-file-utils sqlite3 libsqlite3-dev postgresql
  # the toolkit's Chinese texts, reading exported files back in the tests
  qt6-translations-l10n poppler-utils unzip
  # the sslmode test makes its own certificate authority and server certificate
  openssl
  # the Debian package: CPack's dependency search, its checks
  dpkg-dev lintian appstream
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
