#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, in the folder given: the server listens on a
# Unix socket in that folder only (no TCP), and stopping it removes the folder. Run as root, the
# server runs as the postgres system user, which may not run as root.
#
#   pgklynge.sh start|stop FOLDER
#   pgklynge.sh genstart|stands|fortsaet FOLDER   (a running cluster restarted, stopped or started
#                                                  again with its data, as a server in a cupboard is)
set -euo pipefail
handling=$1
mappe=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL-serveren er ikke installeret (pakken postgresql)." >&2
  exit 1
fi
som=()
if [ "$(id -u)" = 0 ]; then
  som=(runuser -u postgres --)
fi
valg="-c listen_addresses='' -c unix_socket_directories='$mappe' -c fsync=off"
case $handling in
start)
  if [ -f "$mappe/data/postmaster.pid" ]; then
    "${som[@]}" "$bin/pg_ctl" -D "$mappe/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$mappe"
  mkdir -p "$mappe"
  if [ ${#som[@]} -gt 0 ]; then
    chown postgres "$mappe"
  fi
  "${som[@]}" "$bin/initdb" -D "$mappe/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$mappe/initdb.log"
  "${som[@]}" "$bin/pg_ctl" -D "$mappe/data" -l "$mappe/server.log" -w -o "$valg" start >/dev/null
  ;;
genstart)
  "${som[@]}" "$bin/pg_ctl" -D "$mappe/data" -m fast -w restart >/dev/null
  ;;
stands)
  "${som[@]}" "$bin/pg_ctl" -D "$mappe/data" -m fast -w stop >/dev/null
  ;;
fortsaet)
  "${som[@]}" "$bin/pg_ctl" -D "$mappe/data" -l "$mappe/server.log" -w -o "$valg" start >/dev/null
  ;;
stop)
  if [ -d "$mappe/data" ]; then
    "${som[@]}" "$bin/pg_ctl" -D "$mappe/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$mappe"
  ;;
*)
  echo "Brug: pgklynge.sh start|stop|genstart|stands|fortsaet MAPPE" >&2
  exit 2
  ;;
esac
