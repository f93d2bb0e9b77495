#!/usr/bin/env bash
# Builds Vantrel and runs every test: a MariaDB server on 127.0.0.1 in a temporary folder serves the network
# tests, on a free port handed to them as VANTREL_TEST_NET_PORT; an Xvfb display on a free number serves the
# X11 tests (global hot keys, typing into another window); the embedded-server tests make their own program
# folders. Set-up runs first, as scripts/run.sh does, so this command works alone on a fresh machine. Several
# runs on one machine may go side by side (two builds into one folder take turns). Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then bash scripts/setup.sh; else sudo bash scripts/setup.sh; fi
jobs=${VANTREL_JOBS:-$(nproc)}
build=${VANTREL_BUILD_DIR:-build}
(
  flock 8
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$jobs"
) 8>"${TMPDIR:-/tmp}/vantrel-build-$(realpath -m "$build" | md5sum | cut -c1-12).lock"

tmp=$(mktemp -d)
server_pid=""
xvfb_pid=""

# A port picked at random; the server's own bind below is the check that it is free (another is tried if not).
free_port() { echo $((20000 + RANDOM % 40000)); }
cleanup() {
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    mariadb-admin --no-defaults --socket="$tmp/s.sock" -uroot shutdown 2>/dev/null || kill "$server_pid" || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The server's temporary tables in a folder of its own, not the shared /tmp.
mkdir -p "$tmp/sqltmp"
mariadb-install-db --no-defaults --datadir="$tmp/data" --auth-root-authentication-method=normal \
  --skip-test-db >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }
for _ in 1 2 3 4 5; do
  port=$(free_port)
  mariadbd --no-defaults --datadir="$tmp/data" --tmpdir="$tmp/sqltmp" --socket="$tmp/s.sock" --bind-address=127.0.0.1 --port="$port" \
    --user="$(id -un)" --skip-innodb --default-storage-engine=Aria --character-set-server=utf8mb4 \
    --pid-file="$tmp/s.pid" --log-error="$tmp/server.log" &
  server_pid=$!
  for _ in $(seq 1 100); do
    mariadb-admin --no-defaults --socket="$tmp/s.sock" -uroot ping >/dev/null 2>&1 && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$server_pid" 2>/dev/null && break
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
done
[ -n "$server_pid" ] || { cat "$tmp/server.log"; exit 1; }
export VANTREL_TEST_NET_PORT="$port"
mariadb --no-defaults --socket="$tmp/s.sock" -uroot -e \
  "CREATE USER IF NOT EXISTS 'vantrel_test'@'127.0.0.1' IDENTIFIED BY 'vantrel_test';
   CREATE USER IF NOT EXISTS 'vantrel_test'@'localhost' IDENTIFIED BY 'vantrel_test';
   GRANT ALL ON *.* TO 'vantrel_test'@'127.0.0.1'; GRANT ALL ON *.* TO 'vantrel_test'@'localhost';"

# The X server of the X11 tests, on the first display number it can take (-displayfd tells which).
Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log"; exit 1; }
  sleep 0.1
done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$tmp/display")"

export VANTREL_TEST_NETWORK=1 QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
cd "$build"
ctest --output-on-failure -j"$jobs" "$@"
