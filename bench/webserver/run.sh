#!/usr/bin/env bash
# Throughput of the preview server next to nginx serving the same output folder.
# Both servers run on the same 4 cores, wrk on the other cores: 64 connections for the
# given time (default 20s), once over 2000 small tiles in turn and once on a 5 MB file,
# each with keep-alive allowed (nginx keeps connections, ours closes after each response)
# and with "Connection: close" (one request per connection for both).
# usage: run.sh <bench_webserver binary> [duration]
set -euo pipefail
server_bin=$(realpath "$1")
duration=${2:-20s}
server_cores=${RTV_BENCH_SERVER_CORES:-0-3}
client_cores=${RTV_BENCH_CLIENT_CORES:-4-7}

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 - "$work/out" <<'PY'
import os, random, sys
root = sys.argv[1]
os.makedirs(os.path.join(root, "tiles"))
rnd = random.Random(4711)
for i in range(2000):
    with open(os.path.join(root, "tiles", f"t{i}.jpg"), "wb") as f:
        f.write(b"\xff\xd8\xff\xe0" + rnd.randbytes(rnd.randint(6000, 14000)))
with open(os.path.join(root, "big.bin"), "wb") as f:
    f.write(rnd.randbytes(5 * 1024 * 1024))
PY
chmod -R a+rX "$work/out"

cat > "$work/tiles.lua" <<'LUA'
local i = 0
local folder = "/out"
-- the served folder as the address names it ("/out~<token>" for ours)
init = function(args)
  folder = wrk.path:match("^(.*)/tiles/") or folder
end
request = function()
  i = (i + 1) % 2000
  return wrk.format("GET", folder .. "/tiles/t" .. i .. ".jpg")
end
LUA

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# our server
taskset -c "$server_cores" "$server_bin" "$work/out" > "$work/port" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
ours=$(head -1 "$work/port")

# nginx on the same cores, 4 workers, no access log
nginx_port=$(free_port)
mkdir -p "$work/nginx-tmp"
cat > "$work/nginx.conf" <<CONF
worker_processes 4;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx-tmp;
  types { image/jpeg jpg; application/octet-stream bin; }
  sendfile on;
  server { listen 127.0.0.1:$nginx_port; root $work; }
}
CONF
taskset -c "$server_cores" /usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off;' &
pids+=($!)
sleep 0.5

run() {  # name url extra-args...
  local name=$1 url=$2; shift 2
  local out
  out=$(taskset -c "$client_cores" wrk -t4 -c64 -d"$duration" --latency "$@" "$url" 2>&1)
  local rps p99 errors non2xx
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Socket errors/ {gsub(",", ""); print $4 + $6 + $8 + $10}' <<<"$out")
  non2xx=$(awk '/Non-2xx/ {print $5}' <<<"$out")
  printf '%-34s %12s %10s %8s\n' "$name" "$rps" "$p99" "$((${errors:-0} + ${non2xx:-0}))"
  echo "$rps" > "$work/last"
}

# a short unmeasured pass first, so that both start with warm caches and running workers
for url in "$ours/tiles/t0.jpg" "http://127.0.0.1:$nginx_port/out/tiles/t0.jpg"; do
  taskset -c "$client_cores" wrk -t4 -c64 -d3s -s "$work/tiles.lua" "$url" > /dev/null 2>&1
done

printf '%-34s %12s %10s %8s\n' "case" "requests/s" "p99" "errors"
for mode in keepalive close; do
  extra=()
  [ "$mode" = close ] && extra=(-H "Connection: close")
  for target in tiles big; do
    if [ "$target" = tiles ]; then args=(-s "$work/tiles.lua"); path=/tiles/t0.jpg; else args=(); path=/big.bin; fi
    run "rotavista $target ($mode)" "$ours$path" "${args[@]}" "${extra[@]}"
    a=$(cat "$work/last")
    run "nginx $target ($mode)" "http://127.0.0.1:$nginx_port/out$path" "${args[@]}" "${extra[@]}"
    b=$(cat "$work/last")
    printf '%-34s %12s\n' "  ratio rotavista/nginx" "$(python3 -c "print(f'{$a/$b:.2f}')")"
  done
done
