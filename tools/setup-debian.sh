#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. The prediction
# library Presage is only a benchmark's yardstick (the keystroke benchmark builds without it).
# Does nothing (and asks no mirror) when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl1-mesa-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libhunspell-dev libhyphen-dev
  hyphen-de hyphen-en-us hyphen-fr hyphen-it hyphen-es
  hunspell-de-de hunspell-en-us hunspell-fr hunspell-it hunspell-es
  wngerman wamerican wfrench witalian wspanish
  fortunes fortunes-de fortunes-it fortunes-es
  poppler-utils
  libpresage-dev presage sqlite3
  xvfb xauth fonts-dejavu-core x11-apps x11-utils netpbm adwaita-icon-theme xdotool openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
