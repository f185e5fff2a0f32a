#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-translations-l10n
  adwaita-icon-theme libqt6svg6
  libsqlite3-dev sqlite3
  libssl-dev
  libzip-dev libpugixml-dev libfreexl-dev
  python3 python3-openpyxl python3-xlsxwriter
  xdg-utils
  # the window tests: an X server of their own, a window manager, real keys and clicks
  xvfb openbox x11-utils libxtst-dev
  # the templates' Calibri and Times New Roman: with metric twins a printout breaks its pages
  # and wraps its titles where it was laid out
  fonts-crosextra-carlito fonts-liberation
  # the printouts' check measures rows from the fonts' own files, as the office suite draws them
  libfreetype-dev libfontconfig-dev
  # and reads a printout's page numbers from the PDF the office suite prints of it
  libreoffice-calc-nogui poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Устанавливаются пакеты: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
