#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing. Sourced by ./run and ./test.
set -euo pipefail
TARVINEL_PACKAGES=(
  build-essential cmake pkg-config lld ccache clang-format-16
  libsdl2-dev libfreetype-dev libpng-dev libcairo2-dev libzint-dev librsvg2-dev zlib1g-dev libxml2-dev
  glabels-data poppler-utils qpdf
  libcups2-dev cups-daemon cups-client cups-ipp-utils avahi-daemon dbus
  libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-blankenburg fonts-urw-base35
  xvfb xdotool x11-xkb-utils
  appstream desktop-file-utils
)
missing=()
for p in "${TARVINEL_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
