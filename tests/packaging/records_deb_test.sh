#!/usr/bin/env bash
# The velkor2-records package: what it installs, what it depends on, its unit, its man page,
# and the browser build it holds, which its service serves without being told where.
# Usage: records_deb_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1
build=$2
scratch=$(mktemp -d)
service=""
fail() { echo "records_deb_test: $*" >&2; exit 1; }
# Far longer than the service takes to start or stop on a loaded machine: only a hang reaches it.
bound=60
# The service writes its database as it stops: the folder goes once it has, or once it is killed.
stop_service() {
  [[ -n $service ]] && kill "$service" 2>/dev/null || return 0
  local deadline=$((SECONDS + bound))
  while kill -0 "$service" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  kill -0 "$service" 2>/dev/null || { wait "$service" 2>/dev/null || true; return 0; }
  kill -KILL "$service"
  wait "$service" 2>/dev/null || true
  echo "records_deb_test: velkor2-records (process $service): still running $bound s after SIGTERM, killed" >&2
  return 1
}
trap 'status=$?; stop_service || status=1; rm -rf "$scratch"; exit $status' EXIT

# A stand-in for the web build's dist/: the package copies whatever it holds.
mkdir "$scratch/web"
echo '<!DOCTYPE html><title>the page</title>' >"$scratch/web/index.html"
echo 'wasm' >"$scratch/web/velkor2.wasm"
deb=$(bash "$source/packaging/records/build_deb.sh" "$build" "$scratch" "$scratch/web")
version=$("$build/velkor2" --version | awk '{print $NF}')
[[ $(basename "$deb") == "velkor2-records_${version}_amd64.deb" ]] || fail "named $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q "velkor2 (= $version)" || fail "no dependency on the game"
dpkg-deb -f "$deb" Depends | grep -q "libpqxx" || fail "no dependency on libpqxx"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/velkor2-records ./lib/systemd/system/velkor2-records.service \
    ./usr/share/man/man8/velkor2-records.8.gz ./usr/share/doc/velkor2-records/copyright \
    ./usr/share/doc/velkor2-records/changelog.gz ./usr/share/velkor2-records/web/index.html \
    ./usr/share/velkor2-records/web/velkor2.wasm; do
  grep -q " $path\$" <<<"$contents" || fail "no $path"
done
grep -q '^drwxr-xr-x root/root .* \./$' <<<"$contents" || fail "the root folder is not 755 root"

dpkg-deb -x "$deb" "$scratch/root"
unit=$scratch/root/lib/systemd/system/velkor2-records.service
grep -qx 'User=velkor2-records' "$unit" || fail "the unit does not run as its own user"
grep -qx 'StateDirectory=velkor2-records' "$unit" || fail "the unit has no /var/lib folder"
grep -q 'sqlite:/var/lib/velkor2-records/' "$unit" || fail "the database is not under /var/lib"
"$scratch/root/usr/bin/velkor2-records" --help | grep -q -- '--database' || fail "--help"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch/root/usr/share/man/man8/velkor2-records.8.gz" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "the man page: $warnings"

"$scratch/root/usr/bin/velkor2-records" --listen 127.0.0.1:0 --database "sqlite:$scratch/r.sqlite" \
  --verifier "$build/velkor2" >"$scratch/service.out" 2>&1 &
service=$!
deadline=$((SECONDS + bound))
until grep -q listening "$scratch/service.out" || ! kill -0 "$service" 2>/dev/null ||
    ((SECONDS >= deadline)); do
  sleep 0.1
done
port=$(sed -n 's|.*listening on http://127.0.0.1:||p' "$scratch/service.out")
[[ -n $port ]] || fail "the packaged service (process $service) did not listen within $bound s: $(cat "$scratch/service.out")"
curl -sf "http://127.0.0.1:$port/play/" | cmp -s - "$scratch/web/index.html" ||
  fail "the packaged service does not serve the web build it holds"
echo "records_deb_test: $(basename "$deb") holds the service, its unit, its man page and the web build"
