# Sourced by the fleet tests and benchmark: a private PostgreSQL server from Debian's package,
# started in a folder of the build tree on a socket only (no TCP), stopped by hxl_pg_stop.
# initdb and postgres refuse to run as root: as root they run as the package's postgres user.
hxl_pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
hxl_pg_as() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

hxl_pg_start() { # folder
  hxl_pg_dir=$1
  [ -x "$hxl_pg_bin/initdb" ] || { echo "PostgreSQL server binaries not found (Debian package postgresql)" >&2; return 1; }
  rm -rf "$hxl_pg_dir"
  mkdir -p "$hxl_pg_dir/sock"
  [ "$(id -u)" = 0 ] && chown -R postgres: "$hxl_pg_dir"
  # A build tree the postgres user cannot reach (a private home folder), or one whose path is too
  # long for a socket's name (about 100 bytes): a folder of its own in /tmp.
  if [ ${#hxl_pg_dir} -gt 80 ] || ! hxl_pg_as test -w "$hxl_pg_dir/sock"; then
    hxl_pg_dir=$(mktemp -d /tmp/hxlfleet-pg.XXXXXX)
    mkdir -p "$hxl_pg_dir/sock"
    [ "$(id -u)" = 0 ] && chown -R postgres: "$hxl_pg_dir"
  fi
  hxl_pg_as "$hxl_pg_bin/initdb" -D "$hxl_pg_dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$hxl_pg_dir/initdb.log" 2>&1 ||
    { cat "$hxl_pg_dir/initdb.log" >&2; return 1; }
  hxl_pg_run start
}

hxl_pg_run() { # start | stop [mode]
  if [ "$1" = start ]; then
    hxl_pg_as "$hxl_pg_bin/pg_ctl" -D "$hxl_pg_dir/data" -l "$hxl_pg_dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$hxl_pg_dir/sock' -c fsync=off -c max_connections=50" \
      start >/dev/null || { cat "$hxl_pg_dir/server.log" >&2; return 1; }
  else
    hxl_pg_as "$hxl_pg_bin/pg_ctl" -D "$hxl_pg_dir/data" -m "${2:-fast}" -w stop >/dev/null 2>&1 || true
  fi
}

hxl_pg_stop() { [ -z "${hxl_pg_dir:-}" ] || hxl_pg_run stop immediate; }

# A new empty database; prints the URI hxlfleet takes.
hxl_pg_newdb() { # name
  hxl_pg_as "$hxl_pg_bin/createdb" -h "$hxl_pg_dir/sock" -U postgres "$1"
  echo "postgresql://postgres@/$1?host=$hxl_pg_dir/sock"
}
