# sslmode from Sorvane.conf, on a throwaway PostgreSQL server of its own that takes TCP on the
# loopback address with a self-made certificate (a CA of its own signs the server's, made for the
# name localhost): the program's connection (tests/tools/conf_probe) with each sslmode.
#   disable      refused: the server takes encrypted links only
#   require      encrypted; the certificate is not checked
#   verify-full  encrypted when the certificate is signed by the CA given (PGSSLROOTCERT) and made
#                for the host named; refused for another name (127.0.0.1) or without the CA
set -euo pipefail
: "${CONF_PROBE:?}"
work=$(mktemp -d)
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL is not installed"; exit 1; }
as_server() { "$@"; }
[ "$(id -u)" -eq 0 ] && as_server() { runuser -u postgres -- "$@"; }
cleanup() {
    as_server "$pgbin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The certificates: a CA, and the server's for localhost signed by it.
cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Sorvane test CA" -keyout ca.key -out ca.crt 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=DNS:localhost\n' >san.ext
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext -out server.crt 2>/dev/null
# Another CA that signed nothing here.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Other CA" -keyout other.key -out other.crt 2>/dev/null

mkdir data socket
chmod 755 "$work"
[ "$(id -u)" -eq 0 ] && chown postgres: data socket server.key server.crt
chmod 600 server.key
as_server "$pgbin/initdb" -D "$work/data" -U postgres -A trust -E UTF8 --locale=C >/dev/null
# Encrypted links only: a plain one is rejected.
cat >"$work/data/pg_hba.conf" <<HBA
local all all trust
hostssl all all 127.0.0.1/32 trust
hostnossl all all 127.0.0.1/32 reject
HBA
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
as_server "$pgbin/pg_ctl" -D "$work/data" -l "$work/data/log" -w -o \
    "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$work/socket -c ssl=on -c ssl_cert_file=$work/server.crt -c ssl_key_file=$work/server.key -c fsync=off" \
    start >/dev/null || { cat "$work/data/log"; fail "the server did not start"; }
as_server "$pgbin/psql" -h "$work/socket" -p "$port" -U postgres -q -c "create database sorvane" postgres

# Each case: host, sslmode, root certificate (none: empty), and what the probe must say.
check() {
    local host=$1 mode=$2 root=$3 want=$4
    mkdir -p "$work/desk"
    printf '[database]\nhost=%s\nport=%s\ndbname=sorvane\nuser=postgres\nsslmode=%s\nconnect_timeout=5\n' "$host" "$port" "$mode" >"$work/desk/Sorvane.conf"
    local got
    got=$(env -u PGSSLROOTCERT ${root:+PGSSLROOTCERT=$root} HOME="$work/home" "$CONF_PROBE" "$work/desk/Sorvane.mdb" 2>/dev/null | head -n1 || true)
    echo "host=$host sslmode=$mode root=${root:-none}: $got"
    case "$want" in
        ok) [ "$got" = "ok ssl=true" ] || fail "sslmode=$mode to $host should give an encrypted link, gave: $got" ;;
        refused) [[ "$got" == failed* ]] || fail "sslmode=$mode to $host should be refused, gave: $got" ;;
    esac
}
mkdir -p "$work/home"
check localhost disable "" refused
check localhost require "" ok
check localhost verify-full "$work/ca.crt" ok
check 127.0.0.1 verify-full "$work/ca.crt" refused
check localhost verify-full "$work/other.crt" refused
check localhost verify-full "" refused
echo "sslmode check passed"
