#!/usr/bin/env bash
# Sets up a fresh machine, builds the program and starts it on its embedded default:
# the program folder holds the program, a location file saying App.Path and a demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KIVORA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
prog="$build/program"
[ -f "$prog/Kivorada.sys" ] || printf 'App.Path\r\n' > "$prog/Kivorada.sys"
[ -f "$prog/dbKivora.mdb" ] || "$prog/kivora-tool" demo "$prog"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$prog/Kivora" "$@"
fi
exec "$prog/Kivora" "$@"
