#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
# The tests run with a temporary folder and a home of their own, empty, as on a fresh machine:
# nothing another run or program left behind can make them pass, and nothing they leave stays.
scratch="$(mktemp -d "${TMPDIR:-/tmp}/abitorium-tests.XXXXXX")"
trap 'rm -rf --one-file-system "$scratch"' EXIT
# The temporary folder lies deep, more than 150 characters, as a clean clone's may on a CI
# machine: a path too long for a line or a field shows here first.
tmp="$scratch/tmp"
while [ ${#tmp} -le 150 ]; do tmp="$tmp/a-temporary-folder-deep-in-others"; done
mkdir -p "$tmp" "$scratch/home"
# As a machine's own: the tests that drop to another account reach their files through it.
chmod -R 755 "$scratch"
chmod 1777 "$tmp"
export QT_QPA_PLATFORM=offscreen
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
  TMPDIR="$tmp" HOME="$scratch/home" \
  ctest --test-dir build --output-on-failure -j"$(nproc)"
