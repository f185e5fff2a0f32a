#!/usr/bin/env bash
# Sets up, builds and starts Абиториум; puts it into the desktop's menu on the way.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh

# The desktop entry and its icon go to the user's applications folder, so that a clerk
# starts the program from the menu or its icon.
program="$(pwd)/build/src/app/abitorium"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
mkdir -p "$data/applications" "$data/icons/hicolor/scalable/apps"
cp resources/desktop/abitorium.svg "$data/icons/hicolor/scalable/apps/abitorium.svg"
sed -e "s|@PROGRAM@|\"$program\"|" -e "s|@FOLDER@|$(dirname "$program")|" \
    resources/desktop/abitorium.desktop > "$data/applications/abitorium.desktop"
chmod 644 "$data/applications/abitorium.desktop"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data/applications" || true

exec "$program" "$@"
