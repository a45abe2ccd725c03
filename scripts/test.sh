#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test: the tests that touch the
# database run on the embedded engine and again against a private PostgreSQL cluster, started
# here in a temporary folder on a free local port and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${KIVORA_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"

cluster=$(mktemp -d "${TMPDIR:-/tmp}/kivora-pg.XXXXXX")
trap 'bash scripts/pg-cluster.sh stop "$cluster"' EXIT
if url=$(bash scripts/pg-cluster.sh start "$cluster"); then
  export KIVORA_TEST_PG_URL="$url"
  PGPASSWORD=$(cat "$cluster/pw")
  export PGPASSWORD
  if [ -f "$cluster/root.crt" ]; then
    export KIVORA_TEST_PG_ROOTCERT="$cluster/root.crt"
  fi
  echo "test.sh: PostgreSQL test server at $url"
else
  echo "test.sh: no PostgreSQL test server could be started; the server tests are skipped" >&2
fi
ctest --test-dir "$build" --output-on-failure --timeout 600
