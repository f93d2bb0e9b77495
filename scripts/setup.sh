#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vantrel need. Run as root; safe to run twice.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
pkgs=(
  cmake g++ make pkg-config ccache git lld
  libmariadbd-dev mariadb-client
  mariadb-server  # the test server, and aria_chk: the engine's repair the program offers when its data folder does not start
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-charts-dev qt6-multimedia-dev qt6-webengine-dev qt6-image-formats-plugins
  qt6-svg-dev libqt6svg6 qt6-translations-l10n qt6-qpa-plugins
  qt6-pdf-dev  # the report window's print draws the web engine's pages through Qt PDF
  libzip-dev zlib1g-dev libpng-dev libjpeg-dev libsodium-dev libargon2-dev libsecret-1-dev
  libx11-dev libxcb1-dev libxcb-keysyms1-dev libxtst-dev libx11-xcb-dev libxdamage-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils fonts-dejavu-core
  poppler-utils  # pdftoppm: the report window tests read the printed pages as pixels
  openbox  # the window manager the window tests run under, to read what its frame does
  adwaita-icon-theme tango-icon-theme librsvg2-bin
  gstreamer1.0-plugins-base
  planner  # the peer that the start-up bench runs beside the program
  chromium  # the browser the report window bench measures beside the report window, on the same reports
  dbus-daemon
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi
