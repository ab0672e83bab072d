#!/usr/bin/env bash
# Database servers for the database tests: PostgreSQL, MariaDB and a Firebird
# server, each on loopback, on a free port, with its data in a temporary folder
# of its own, so that tests never touch a system instance and several build
# folders can run their tests side by side.
#
#   servers.sh start   start the servers, write the connection facts
#   servers.sh stop    stop the servers started by "start", remove their folders
#   servers.sh env     print the connection facts
#
# The facts go to $OV_DB_ENV (KEY=value lines). A server that cannot start
# gets a <KIND>_ERROR line naming the reason and its log file; "start" still
# succeeds, so that the tests of that kind run and fail saying why, while the
# other kinds are tested.
#
# How each server starts here (as root, without a service manager):
#  - PostgreSQL refuses to run as root: initdb and pg_ctl run as the postgres
#    user on a folder it owns. It listens on 127.0.0.1 and on a socket in that
#    folder; the socket trusts (this script sets up through it), TCP asks for
#    the password, so that tests see a password actually checked.
#  - MariaDB: mariadb-install-db and mariadbd --user=root with --no-defaults,
#    so the system's configuration, socket and data folder are never used.
#  - Firebird: the server runs as the firebird user with FIREBIRD pointing at a
#    private root folder holding its own firebird.conf (port, loopback bind),
#    a copy of the security database whose SYSDBA password we set ourselves,
#    and its own lock and temporary folders (FIREBIRD_LOCK, FIREBIRD_TMP).
#    Without a private lock folder it would share /tmp/firebird with any
#    other Firebird process of the machine; without a private security
#    database it would need the system SYSDBA password. The port is given by
#    RemoteServicePort in that file: "-p PORT" on the command line makes the
#    server listen on every address instead of loopback.
set -uo pipefail

OV_DB_ENV="${OV_DB_ENV:-${TMPDIR:-/tmp}/ov-db-servers.env}"
PG_BIN="${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
FB_LIB_ROOT="${FB_LIB_ROOT:-$(ls -d /usr/lib/*/firebird/3.0 2>/dev/null | head -n 1)}"
FB_SECURITY_DB="${FB_SECURITY_DB:-/var/lib/firebird/3.0/system/security3.fdb}"

log() { echo "servers.sh: $*" >&2; }

# A port nothing listens on at 127.0.0.1. Another process may take it before
# the server does; callers retry with a new port when the server fails.
free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

# Letters and digits only: the password travels in connection strings and
# SQL text of this script without any quoting problem.
random_password() { tr -dc 'A-Za-z0-9' </dev/urandom | head -c 20; }

wait_port() {  # port seconds
  local i
  for i in $(seq 1 $(($2 * 10))); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}

getv() { [ -f "$OV_DB_ENV" ] && sed -n "s/^$1=//p" "$OV_DB_ENV" | tail -n 1; }

# Waits for a process to end; kills it when it will not.
stop_pid() {  # pid
  local pid=$1 i
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  log "process $pid did not stop, killing it"
  kill -9 "$pid" 2>/dev/null
}

start_pgsql() {
  local dir="$ROOT/pgsql" port try
  if [ -z "$PG_BIN" ] || [ ! -x "$PG_BIN/initdb" ]; then
    echo "PG_ERROR=PostgreSQL server binaries not found (package postgresql)"
    return
  fi
  mkdir -p "$dir"
  chown postgres: "$dir"
  if ! runuser -u postgres -- "$PG_BIN/initdb" -D "$dir/data" --auth-local=trust --auth-host=scram-sha-256 -U postgres -E UTF8 \
      --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    echo "PG_ERROR=initdb failed, see $dir/initdb.log"
    return
  fi
  for try in 1 2 3; do
    port=$(free_port) || break
    if runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null 2>&1; then
      local pw
      pw=$(random_password)
      if ! runuser -u postgres -- "$PG_BIN/psql" -h "$dir" -p "$port" -U postgres -q \
          -v ON_ERROR_STOP=1 >"$dir/setup.log" 2>&1 <<EOF; then
create role ovtest login password '$pw';
create database ovtest owner ovtest encoding 'UTF8' template template0;
EOF
        echo "PG_ERROR=could not create the test database, see $dir/setup.log"
        echo "PG_DATA=$dir/data"
        return
      fi
      cat <<EOF
PG_HOST=127.0.0.1
PG_PORT=$port
PG_DATABASE=ovtest
PG_USER=ovtest
PG_PASSWORD=$pw
PG_DATA=$dir/data
EOF
      return
    fi
  done
  echo "PG_ERROR=PostgreSQL did not start, see $dir/server.log"
}

start_mysql() {
  local dir="$ROOT/mysql" port try pid
  if ! command -v mariadbd >/dev/null || ! command -v mariadb-install-db >/dev/null; then
    echo "MYSQL_ERROR=MariaDB server not found (package mariadb-server)"
    return
  fi
  mkdir -p "$dir/data"
  if ! mariadb-install-db --no-defaults --user=root --datadir="$dir/data" \
      --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1; then
    echo "MYSQL_ERROR=mariadb-install-db failed, see $dir/install.log"
    return
  fi
  for try in 1 2 3; do
    port=$(free_port) || break
    mariadbd --no-defaults --user=root --datadir="$dir/data" --socket="$dir/mysql.sock" \
      --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/mysql.pid" \
      --log-error="$dir/server.log" --skip-log-bin --innodb-flush-log-at-trx-commit=0 \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
      </dev/null >/dev/null 2>&1 &
    pid=$!
    if wait_port "$port" 60 && kill -0 "$pid" 2>/dev/null; then
      local pw
      pw=$(random_password)
      # The test user may also make databases named ovtest_..., for tests
      # that need the product's own table names in a database of their own.
      if ! mariadb --no-defaults --socket="$dir/mysql.sock" -u root >"$dir/setup.log" 2>&1 <<EOF; then
create database ovtest character set utf8mb4 collate utf8mb4_unicode_ci;
create user 'ovtest'@'127.0.0.1' identified by '$pw';
grant all on ovtest.* to 'ovtest'@'127.0.0.1';
grant all on \`ovtest\\_%\`.* to 'ovtest'@'127.0.0.1';
EOF
        echo "MYSQL_ERROR=could not create the test database, see $dir/setup.log"
        echo "MYSQL_PID=$pid"
        return
      fi
      cat <<EOF
MYSQL_HOST=127.0.0.1
MYSQL_PORT=$port
MYSQL_DATABASE=ovtest
MYSQL_USER=ovtest
MYSQL_PASSWORD=$pw
MYSQL_PID=$pid
EOF
      return
    fi
    stop_pid "$pid"
  done
  echo "MYSQL_ERROR=MariaDB did not start, see $dir/server.log"
}

start_firebird() {
  local dir="$ROOT/firebird" port try pid pw
  if [ ! -x /usr/sbin/firebird ] || [ -z "$FB_LIB_ROOT" ]; then
    echo "FB_ERROR=Firebird server not found (package firebird3.0-server)"
    return
  fi
  if [ ! -r "$FB_SECURITY_DB" ]; then
    echo "FB_ERROR=no security database template at $FB_SECURITY_DB"
    return
  fi
  mkdir -p "$dir/lock" "$dir/tmp" "$dir/data"
  # The private root: configuration files of our own, the rest of the
  # installation (plugins, character sets, messages) linked in.
  local f
  for f in plugins intl firebird.msg UDF; do
    [ -e "$FB_LIB_ROOT/$f" ] && ln -s "$FB_LIB_ROOT/$f" "$dir/$f"
  done
  cp "$FB_LIB_ROOT/plugins.conf" "$dir/plugins.conf" 2>/dev/null || : >"$dir/plugins.conf"
  cp "$FB_SECURITY_DB" "$dir/security3.fdb"
  printf '%s\n' "security.db = $dir/security3.fdb" >"$dir/databases.conf"
  pw=$(random_password)
  port=$(free_port) || port=0
  write_fb_conf() {
    cat >"$dir/firebird.conf" <<EOF
SecurityDatabase = $dir/security3.fdb
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
IpcName = OV_TEST_FB_$$
UdfAccess = None
EOF
  }
  write_fb_conf "$port"
  # SYSDBA's password in our copy of the security database, set through the
  # embedded engine before the server opens the file.
  if ! FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
      isql-fb -q -user SYSDBA "$dir/security3.fdb" >"$dir/setup.log" 2>&1 <<EOF; then
create or alter user SYSDBA password '$pw' using plugin Srp;
commit;
EOF
    echo "FB_ERROR=could not set the SYSDBA password, see $dir/setup.log"
    return
  fi
  chown -R firebird: "$dir"
  chmod 770 "$dir"
  for try in 1 2 3; do
    [ "$port" -gt 0 ] || break
    write_fb_conf "$port"
    chown firebird: "$dir/firebird.conf"
    runuser -u firebird -- env FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" \
      sh -c 'echo $$ >"$0/firebird.pid"; exec /usr/sbin/firebird' "$dir" \
      </dev/null >"$dir/server.log" 2>&1 &
    if wait_port "$port" 30; then
      pid=$(cat "$dir/firebird.pid")
      if ! isql-fb -q >>"$dir/setup.log" 2>&1 <<EOF; then
create database '127.0.0.1/$port:$dir/data/ovtest.fdb' user 'SYSDBA' password '$pw' default character set utf8;
EOF
        echo "FB_ERROR=could not create the test database, see $dir/setup.log"
        echo "FB_PID=$pid"
        return
      fi
      cat <<EOF
FB_HOST=127.0.0.1
FB_PORT=$port
FB_DATABASE=$dir/data/ovtest.fdb
FB_USER=SYSDBA
FB_PASSWORD=$pw
FB_PID=$pid
EOF
      return
    fi
    [ -f "$dir/firebird.pid" ] && stop_pid "$(cat "$dir/firebird.pid")"
    port=$(free_port) || port=0
  done
  echo "FB_ERROR=the Firebird server did not start, see $dir/server.log"
}

do_stop() {
  [ -f "$OV_DB_ENV" ] || return 0
  local root data
  root=$(getv OV_DB_ROOT)
  data=$(getv PG_DATA)
  if [ -n "$data" ] && [ -n "$PG_BIN" ] && [ -f "$data/postmaster.pid" ]; then
    runuser -u postgres -- "$PG_BIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 ||
      log "pg_ctl stop failed"
  fi
  stop_pid "$(getv MYSQL_PID)"
  stop_pid "$(getv FB_PID)"
  # Only a folder this script made.
  case "$root" in
    */ov-db.*) rm -rf "$root" ;;
  esac
  rm -f "$OV_DB_ENV"
}

case "${1:-}" in
  start)
    if [ "$(id -u)" -ne 0 ]; then
      log "must run as root (it starts servers as the postgres and firebird users)"
      exit 1
    fi
    do_stop
    ROOT=$(mktemp -d "${TMPDIR:-/tmp}/ov-db.XXXXXX") || exit 1
    chmod 755 "$ROOT"
    mkdir -p "$(dirname "$OV_DB_ENV")"
    tmp="$OV_DB_ENV.tmp"
    echo "OV_DB_ROOT=$ROOT" >"$tmp"
    # The three start in parallel; each prints only its own lines.
    start_pgsql >"$ROOT/pgsql.env" &
    p1=$!
    start_mysql >"$ROOT/mysql.env" &
    p2=$!
    start_firebird >"$ROOT/firebird.env" &
    p3=$!
    wait $p1 $p2 $p3
    cat "$ROOT/pgsql.env" "$ROOT/mysql.env" "$ROOT/firebird.env" >>"$tmp"
    mv "$tmp" "$OV_DB_ENV"
    for k in PG MYSQL FB; do
      err=$(getv ${k}_ERROR)
      if [ -n "$err" ]; then
        echo "servers.sh: $k: $err"
      else
        echo "servers.sh: $k: listening on 127.0.0.1:$(getv ${k}_PORT)"
      fi
    done
    echo "servers.sh: connection facts in $OV_DB_ENV"
    ;;
  stop)
    do_stop
    echo "servers.sh: stopped"
    ;;
  env)
    [ -f "$OV_DB_ENV" ] && cat "$OV_DB_ENV"
    ;;
  *)
    echo "usage: $0 start|stop|env   (facts in \$OV_DB_ENV)" >&2
    exit 2
    ;;
esac
