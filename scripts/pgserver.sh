# A throwaway PostgreSQL server for the tests and the benchmark (sourced): start_pgserver starts
# one (initdb and pg_ctl from Debian's postgresql package; as root it runs as the postgres user)
# in a new folder in memory when there is room, trusting anyone local on a socket in that folder,
# without network; it sets pgsocket to the socket's folder and stops the server and removes its
# folder when the shell exits.
start_pgserver() {
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$pgbin/initdb" ] || { echo "PostgreSQL is not installed (scripts/deps.sh installs it)"; return 1; }
  # The server's files live in memory when there is room: many small databases are made and dropped.
  local base=${TMPDIR:-/tmp}
  if [ -w /dev/shm ] && [ "$(df --output=avail -k /dev/shm | tail -n 1)" -gt 2000000 ]; then base=/dev/shm; fi
  pgdir=$(mktemp -d "$base/sorvane-pg.XXXXXX")
  chmod 755 "$pgdir"
  mkdir "$pgdir/data" "$pgdir/socket"
  touch "$pgdir/log"
  # The server refuses to run as root: as root it runs as the postgres user.
  as_server() { "$@"; }
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$pgdir/data" "$pgdir/socket" "$pgdir/log"
    as_server() { runuser -u postgres -- "$@"; }
  fi
  trap stop_pgserver EXIT
  as_server "$pgbin/initdb" -D "$pgdir/data" -U postgres -A trust -E UTF8 --locale=C >/dev/null
  as_server "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -w -o \
    "-c listen_addresses='' -c unix_socket_directories='$pgdir/socket' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$pgdir/log"; return 1; }
  pgsocket="$pgdir/socket"
}
stop_pgserver() {
  as_server "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgdir"
}
