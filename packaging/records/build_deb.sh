#!/usr/bin/env bash
# Makes velkor2-records_VERSION_amd64.deb in OUT-DIR from a build that holds velkor2-records:
# the service, its systemd unit (its own user, the database under /var/lib/velkor2-records),
# its man page, copyright and changelog, and the browser build's files from WEB-DIR (the web
# build's dist/), which the service's run pages play. The game's own package provides the
# verifier.
# Usage: packaging/records/build_deb.sh BUILD-DIR OUT-DIR [WEB-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
out=$(realpath -m "$2")
web=${3:+$(realpath "$3")}
version=$("$build/velkor2" --version | awk '{print $NF}')
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
chmod 755 "$stage"

install -D -m 755 -s "$build/velkor2-records" "$stage/usr/bin/velkor2-records"
install -D -m 644 "$here/velkor2-records.service" "$stage/lib/systemd/system/velkor2-records.service"
install -d "$stage/usr/share/man/man8" "$stage/usr/share/doc/velkor2-records"
gzip -9nc "$here/velkor2-records.8" >"$stage/usr/share/man/man8/velkor2-records.8.gz"
install -m 644 "$build/packaging/copyright" "$build/packaging/changelog.gz" \
  "$stage/usr/share/doc/velkor2-records/"
# Where the service looks for the browser build when no --web is given.
if [[ -n $web ]]; then
  [[ -f $web/index.html ]] || { echo "build_deb: $web has no index.html" >&2; exit 1; }
  install -d "$stage/usr/share/velkor2-records/web"
  find "$web" -maxdepth 1 -type f -exec install -m 644 -t "$stage/usr/share/velkor2-records/web" {} +
fi
install -D -m 755 "$here/postinst" "$stage/DEBIAN/postinst"
install -m 755 "$here/prerm" "$here/postrm" "$stage/DEBIAN/"

# The libraries it links, as Debian names their packages.
mkdir "$stage/debian"
: >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O -e usr/bin/velkor2-records 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
cat >"$stage/DEBIAN/control" <<CONTROL
Package: velkor2-records
Version: $version
Architecture: amd64
Maintainer: The Velkor2 authors <velkor2@example.org>
Depends: $depends, velkor2 (= $version), adduser
Section: web
Priority: optional
Description: leaderboard of Velkor2 runs, each verified by replaying it
 An HTTP service that takes replays of Velkor2 runs, plays each back with
 velkor2 --verify and ranks the runs it computes, on SQLite or PostgreSQL.
CONTROL
rm -r "$stage/debian"
mkdir -p "$out"
dpkg-deb --root-owner-group --build "$stage" "$out/velkor2-records_${version}_amd64.deb" >/dev/null
echo "$out/velkor2-records_${version}_amd64.deb"
