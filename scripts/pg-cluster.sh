#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and benchmarks: made in a folder of its own, on a
# free local port, with its socket in that folder; no system service is touched.
#   pg-cluster.sh start DIR   prints the URL of an empty database the tests may use
#   pg-cluster.sh stop DIR    stops the cluster and removes DIR
# The server refuses to run as root: the cluster then belongs to the postgres user.
set -euo pipefail

cmd=${1:?start or stop}
dir=${2:?folder}
bindir=${KIVORA_PG_BINDIR:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "pg-cluster: no PostgreSQL server programs found" >&2
  exit 2
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
start)
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "pg-cluster: no postgres user to run the server" >&2; exit 2; }
    chown postgres: "$dir"
  fi
  chmod 700 "$dir"
  # A password made now, known to the tests through PGPASSWORD only.
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf '%s\n' "$password" > "$dir/pw"
  chmod 600 "$dir/pw"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pw"
  as_owner "$bindir/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  # TLS as well, with a certificate made now for 127.0.0.1 (DIR/root.crt for the clients to
  # check it by); plain connections stay allowed. Without openssl the cluster has no TLS.
  ssl=""
  if command -v openssl >/dev/null 2>&1 &&
     openssl req -new -x509 -days 2 -nodes -subj "/CN=127.0.0.1"        -addext "subjectAltName=IP:127.0.0.1" -keyout "$dir/data/server.key"        -out "$dir/data/server.crt" >/dev/null 2>&1; then
    chmod 600 "$dir/data/server.key"
    cp "$dir/data/server.crt" "$dir/root.crt"
    # A client certificate for the user kivora, signed by the same certificate, which the
    # database kivora_cert asks for instead of a password (DIR/client.crt, DIR/client.key).
    if openssl req -new -nodes -subj "/CN=kivora" -keyout "$dir/client.key" \
         -out "$dir/client.csr" >/dev/null 2>&1 &&
       openssl x509 -req -days 2 -in "$dir/client.csr" -CA "$dir/data/server.crt" \
         -CAkey "$dir/data/server.key" -CAcreateserial -CAserial "$dir/client.srl" \
         -out "$dir/client.crt" >/dev/null 2>&1; then
      chmod 600 "$dir/client.key"
      printf 'hostssl kivora_cert kivora 127.0.0.1/32 cert\n' > "$dir/pg_hba.conf"
      cat "$dir/data/pg_hba.conf" >> "$dir/pg_hba.conf"
      mv "$dir/pg_hba.conf" "$dir/data/pg_hba.conf"
      ssl="-c ssl_ca_file=server.crt"
    fi
    rm -f "$dir/client.csr" "$dir/client.srl"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/data/server.key" "$dir/data/server.crt" \
      "$dir/data/pg_hba.conf"
    ssl="-c ssl=on $ssl"
  fi
  port=""
  for p in $(seq "${KIVORA_PG_PORT_FIRST:-55400}" "${KIVORA_PG_PORT_LAST:-55419}") \
           $(shuf -i 56000-60999 -n 20); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then continue; fi
    if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
         -o "-p $p -k $dir -h 127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60 $ssl" \
         start >/dev/null 2>&1; then
      port=$p
      break
    fi
  done
  if [ -z "$port" ]; then
    echo "pg-cluster: no free local port for the server" >&2
    tail -n 20 "$dir/server.log" >&2 || true
    exit 1
  fi
  echo "$port" > "$dir/port"
  as_owner "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
    -c "CREATE ROLE kivora LOGIN CREATEDB PASSWORD '$password'" \
    -c "CREATE DATABASE kivora OWNER kivora" >/dev/null
  if [ -f "$dir/client.crt" ]; then
    as_owner "$bindir/psql" -h "$dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
      -c "CREATE DATABASE kivora_cert OWNER kivora" >/dev/null
  fi
  echo "postgresql://kivora@127.0.0.1:$port/kivora?sslmode=disable"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "pg-cluster: start or stop" >&2
  exit 2
  ;;
esac
