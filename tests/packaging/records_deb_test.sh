#!/usr/bin/env bash
# The velkor2-records package: what it installs, what it depends on, its unit and its man page.
# Usage: records_deb_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "records_deb_test: $*" >&2; exit 1; }

deb=$(bash "$source/packaging/records/build_deb.sh" "$build" "$scratch")
version=$("$build/velkor2" --version | awk '{print $NF}')
[[ $(basename "$deb") == "velkor2-records_${version}_amd64.deb" ]] || fail "named $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q "velkor2 (= $version)" || fail "no dependency on the game"
dpkg-deb -f "$deb" Depends | grep -q "libpqxx" || fail "no dependency on libpqxx"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/velkor2-records ./lib/systemd/system/velkor2-records.service \
    ./usr/share/man/man8/velkor2-records.8.gz ./usr/share/doc/velkor2-records/copyright; do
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
echo "records_deb_test: $(basename "$deb") holds the service, its unit and its man page"
