#!/usr/bin/env bash
# The records service's throughput and read latency, on SQLite and on a PostgreSQL server of its
# own: verified submissions of level-1 clears a second with one verification worker (one core;
# each verification a process of its own), the CPU time each costs, and the latency of a board's
# read under 200 concurrent wrk clients while submissions keep coming.
# Usage: bench/records/records_bench.sh [BUILD-DIR [SUBMISSIONS [SECONDS]]]
# VERIFIER_NICE=N runs the verifications at that niceness (--verifier-nice).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/test}")
submissions=${2:-300}
seconds=${3:-10}
scratch=$(mktemp -d /tmp/velkor2-records-bench-XXXXXX)
service=""
postgres=""
cleanup() {
  [[ -n "$service" ]] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
  # runuser passes no signal on: the server itself is asked to stop.
  if [[ -n "$postgres" ]]; then
    kill -INT "$(head -n 1 "$scratch/pg/postmaster.pid")" 2>/dev/null || true
    wait "$postgres" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# Distinct bytes, the same run: the committed level-1 route with a comment of its own.
mkdir "$scratch/replays"
for ((i = 0; i < submissions * 4; ++i)); do
  { cat resources/routes/clear-level-1.replay; echo "# copy $i"; } >"$scratch/replays/$i"
done

# Waits until the command succeeds while the process runs, for up to a minute: only a hang
# takes longer.
await() {  # WHAT PID COMMAND...
  local what=$1 pid=$2 deadline=$((SECONDS + 60))
  shift 2
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || { echo "$what ended before it was ready" >&2; exit 1; }
    ((SECONDS < deadline)) || { echo "$what: not ready within 60 s" >&2; exit 1; }
    sleep 0.05
  done
}

start_service() {  # DATABASE WORKERS
  # The last service's line must not be read as this one's: the new file is made by the child.
  rm -f "$scratch/service.out"
  "$build/velkor2-records" --listen 127.0.0.1:0 --database "$1" --workers "$2" \
    --submits-per-minute 1000000 --reads-per-second 1000000 \
    ${VERIFIER_NICE:+--verifier-nice "$VERIFIER_NICE"} >"$scratch/service.out" &
  service=$!
  await "velkor2-records (process $service)" "$service" grep -qs listening "$scratch/service.out"
  port=$(sed 's/.*://' "$scratch/service.out")
}

stop_service() {
  kill "$service"; wait "$service" 2>/dev/null || true; service=""
}

submit() {  # FIRST COUNT PARALLEL
  seq "$1" $(($1 + $2 - 1)) | xargs -P "$3" -I{} curl -s -o /dev/null -w '%{http_code}\n' \
    --data-binary @"$scratch/replays/{}" "http://127.0.0.1:$port/api/runs?player=p{}"
}

cpu_seconds() {  # PID: its own CPU time and its waited-for children's
  awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f %.2f", ($14 + $15) / hz, ($16 + $17) / hz}' \
    "/proc/$1/stat"
}

measure() {  # NAME DATABASE
  echo "== $1"
  start_service "$2" 1
  local begin end
  begin=$(date +%s.%N)
  submit 0 "$submissions" 4 | sort | uniq -c | sed 's/^/   answers: /'
  end=$(date +%s.%N)
  read -r own children <<<"$(cpu_seconds "$service")"
  awk -v n="$submissions" -v t="$(echo "$end - $begin" | bc)" -v own="$own" -v kids="$children" \
    'BEGIN {printf "   one worker: %.1f verified submissions a second; CPU a submission: %.1f ms service + %.1f ms verifier\n", n / t, own * 1000 / n, kids * 1000 / n}'
  stop_service

  start_service "$2" "$(nproc)"
  submit 0 "$submissions" 2 >/dev/null  # the board holds runs already: a duplicate answers at once
  # Fresh submissions flow throughout the reads.
  submit "$submissions" $((submissions * 3)) 4 >/dev/null &
  local flow=$!
  wrk -t 4 -c 200 -d "${seconds}s" --latency "http://127.0.0.1:$port/api/levels/1?board=tool&limit=20" |
    grep -E 'Requests/sec|^ +(50|90|99)%' | sed 's/^ */   reads under 200 clients: /'
  kill "$flow" 2>/dev/null || true
  wait "$flow" 2>/dev/null || true
  stop_service
}

measure "SQLite (WAL)" "sqlite:$scratch/records.sqlite"

# PostgreSQL refuses root: its own folder and user, as the tests run it.
bin=$(dirname "$(ls /usr/lib/postgresql/*/bin/initdb | tail -n 1)")
as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(runuser -u postgres --) && chown postgres "$scratch"
"${as_user[@]}" "$bin/initdb" -D "$scratch/pg" -U postgres -A trust --no-sync >/dev/null
pg_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as_user[@]}" "$bin/postgres" -D "$scratch/pg" -k "$scratch" -h 127.0.0.1 -p "$pg_port" \
  -c max_connections=200 >"$scratch/pg.log" 2>&1 &
postgres=$!
await "postgres on port $pg_port" "$postgres" "$bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port"
measure "PostgreSQL" "postgresql://postgres@127.0.0.1:$pg_port/postgres"
