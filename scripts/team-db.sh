#!/usr/bin/env bash
# Makes the team's database on a MariaDB server from the program's new-database package (build/bin/db.tsf and
# db.dbz), as the program's "Create a new database" makes one on the server it works on:
#   bash scripts/team-db.sh --host <server> [--port <port>] --user <account> [--name <database>]
# The database is vantrelpe unless named (a name of Latin letters and digits; "vantrel" is put in front when it
# does not begin so). The account's password is asked for, or taken from VANTREL_DB_PASSWORD. A database of
# that name already on the server is left as it is. Builds what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VANTREL_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantrel_teamdb vantrel_package >/dev/null
if [ -z "${VANTREL_DB_PASSWORD+set}" ]; then
  read -r -s -p "Password of the account: " VANTREL_DB_PASSWORD
  echo
fi
export VANTREL_DB_PASSWORD
exec "$build/tools/vantrel_teamdb" --package "$build/bin" "$@"
