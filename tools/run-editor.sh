#!/usr/bin/env bash
# Installs what the project needs, builds the release build and starts the
# editor on the sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
if [ ! -x build/release/Velmoria ]; then
  echo "The editor is not built yet: this checkout holds the engine and its tests only." >&2
  echo "Run tools/run-tests.sh to build and test what exists." >&2
  exit 1
fi
exec build/release/Velmoria Sample.vlm
