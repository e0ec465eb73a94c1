#!/usr/bin/env bash
# Installs what the project needs, builds the release build and starts the
# editor on the sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
if [ ! -x build/release/Velmoria ]; then
  echo "The editor is not built yet: this checkout holds the engine, the saver's start-up, the sample project" >&2
  echo "(build/release/Sample.vlm) and their tests. Run tools/run-tests.sh to build and test what exists." >&2
  exit 1
fi
# The editor's first start opens ./Sample.vlm, made by the build beside it.
cd build/release
exec ./Velmoria Sample.vlm
