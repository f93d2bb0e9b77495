#!/usr/bin/env bash
# Builds Vantrel and runs every test: a MariaDB server on 127.0.0.1:3306 in a temporary folder serves the
# network tests, an Xvfb display serves the X11 tests (global hot keys, typing into another window); the
# embedded-server tests make their own program folders. Set-up runs first, as scripts/run.sh does, so this
# command works alone on a fresh machine. The tests run under a lock, so the fixed port and display number
# are free unless something outside the suite holds them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then bash scripts/setup.sh; else sudo bash scripts/setup.sh; fi
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

exec 9>"${TMPDIR:-/tmp}/vantrel-test-suite.lock"
flock 9

tmp=$(mktemp -d)
server_pid=""
xvfb_pid=""
display_number=97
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

mariadb-install-db --no-defaults --datadir="$tmp/data" --auth-root-authentication-method=normal \
  --skip-test-db >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }
mariadbd --no-defaults --datadir="$tmp/data" --socket="$tmp/s.sock" --bind-address=127.0.0.1 --port=3306 \
  --user="$(id -un)" --skip-innodb --default-storage-engine=Aria --character-set-server=utf8mb4 \
  --pid-file="$tmp/s.pid" --log-error="$tmp/server.log" &
server_pid=$!
for _ in $(seq 1 100); do
  mariadb-admin --no-defaults --socket="$tmp/s.sock" -uroot ping >/dev/null 2>&1 && break
  sleep 0.2
done
mariadb --no-defaults --socket="$tmp/s.sock" -uroot -e \
  "CREATE USER IF NOT EXISTS 'vantrel_test'@'127.0.0.1' IDENTIFIED BY 'vantrel_test';
   CREATE USER IF NOT EXISTS 'vantrel_test'@'localhost' IDENTIFIED BY 'vantrel_test';
   GRANT ALL ON *.* TO 'vantrel_test'@'127.0.0.1'; GRANT ALL ON *.* TO 'vantrel_test'@'localhost';"

# The X server of the X11 tests.
if [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; then
  echo "display :$display_number is taken" >&2
  exit 1
fi
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X$display_number" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log"; exit 1; }
  sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display_number" ] || { cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=":$display_number"

export VANTREL_TEST_NETWORK=1 QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
cd build
ctest --output-on-failure --repeat until-pass:2 -j"$jobs" "$@"
