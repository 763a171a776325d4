#!/usr/bin/env bash
# Builds the Debian package from this build and checks it as dpkg and
# lintian see it: the files a desktop needs, dependencies on the libraries
# the binaries load, and no lintian errors. Usage: package.sh BUILD_DIR
set -euo pipefail
bau="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fehler() { echo "FAIL: $*" >&2; exit 1; }

deb="$(ARDANIS_BUILD_DIR="$bau" ARDANIS_PACKAGE_NO_BUILD=1 "$here/scripts/package" "$out")"
[ -f "$deb" ] || fehler "no package written"

inhalt="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for datei in \
    ./usr/lib/ardanis-300/Ardanis_300 ./usr/lib/ardanis-300/ardanis-umd ./usr/lib/ardanis-300/ardanis-adaptersim \
    ./usr/lib/ardanis-300/libKOMNET32E.so ./usr/lib/ardanis-300/libtavrolink.so ./usr/lib/ardanis-300/libtavrochart.so \
    ./usr/bin/Ardanis_300 ./usr/bin/ardanis-umd \
    ./usr/share/applications/ardanis-300.desktop ./usr/share/metainfo/com.moltravesk.ardanis300.metainfo.xml \
    ./usr/share/mime/packages/ardanis-300.xml ./usr/share/icons/hicolor/scalable/apps/ardanis-300.svg \
    ./usr/lib/udev/rules.d/70-ardanis-300.rules ./usr/share/doc/ardanis-300/copyright \
    ./usr/share/man/man1/Ardanis_300.1.gz ./usr/share/man/man1/ardanis-umd.1.gz; do
  grep -qxF "$datei" <<<"$inhalt" || fehler "missing in the package: $datei"
done
# Nothing outside /usr (no /usr/local, no build paths).
if grep -v '^\./$' <<<"$inhalt" | grep -qv '^\./usr/'; then
  fehler "files outside /usr: $(grep -v '^\./usr/' <<<"$inhalt" | head -3)"
fi
# The link in bin/ leads to the program.
dpkg-deb -c "$deb" | grep -q './usr/bin/ardanis-umd -> ../lib/ardanis-300/ardanis-umd' || fehler "bin/ardanis-umd link"

abh="$(dpkg-deb -f "$deb" Depends)"
for paket in libqt6widgets6 libqt6printsupport6 libpq5 libhdf5 libc6 qt6-qpa-plugins; do
  grep -q "\b$paket" <<<"$abh" || fehler "not declared as a dependency: $paket (Depends: $abh)"
done
[ "$(dpkg-deb -f "$deb" Package)" = ardanis-300 ] || fehler "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fehler "architecture"

# Unpacked, the tool runs from the package's own folder.
mkdir "$out/x"
dpkg-deb -x "$deb" "$out/x"
"$out/x/usr/bin/ardanis-umd" --help | grep -q '^usage: ardanis-umd' || fehler "the packaged ardanis-umd does not run"

befund="$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)"
echo "$befund"
if grep -q '^E: ' <<<"$befund"; then
  fehler "lintian reports errors"
fi
echo "package ok: $deb"
