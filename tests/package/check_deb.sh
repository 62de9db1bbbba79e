# Checks a built Debian package without installing it: its files (tests/package/files.txt, a
# line ending in *.sql standing for every script of database/), their modes, the declared
# dependencies, the desktop entry (desktop-file-validate), the AppStream metainfo (appstreamcli),
# the manual pages (groff's warnings), and lintian: no error, and no warning that the README's
# list of kept warnings does not name.
#   bash tests/package/check_deb.sh sorvane_<version>_amd64.deb
set -euo pipefail
deb=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The files, exactly.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/files"
while read -r line; do
  case $line in
    */\*.sql)
      for script in "$root"/database/*.sql; do echo "${line%\*.sql}$(basename "$script")"; done ;;
    *) echo "$line" ;;
  esac
done <"$here/files.txt" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files differ from tests/package/files.txt (- expected, + packaged)"
# Programs executable, everything else not; every file owned by root.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {
    sub(/^\./, "", $6)
    exec = ($6 ~ /^\/usr\/bin\//)
    if (exec && $1 != "-rwxr-xr-x") print "mode " $1 " of " $6
    if (!exec && $1 != "-rw-r--r--") print "mode " $1 " of " $6
    if ($2 != "root/root") print "owner " $2 " of " $6
  }' >"$work/modes"
[ ! -s "$work/modes" ] || fail "$(cat "$work/modes")"

# Each library the program loads on first use, its font and its toolkit texts are declared.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6sql6-sqlite libsqlite3-0 libqt6sql6-psql libpq5 libxlsxwriter4 libminizip1 \
  libqt6printsupport6 fonts-wqy-microhei qt6-translations-l10n libqt6widgets6; do
  [[ ", $depends," == *", $package"[,\ ]* ]] || fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work/tree/usr/share/applications/sorvane.desktop" || fail "desktop-file-validate refuses the entry"
grep -qx 'Exec=/usr/bin/sorvane' "$work/tree/usr/share/applications/sorvane.desktop" || fail "the entry does not start /usr/bin/sorvane"
appstreamcli validate --no-net --pedantic "$work/tree"/usr/share/metainfo/*.metainfo.xml >"$work/appstream" 2>&1 \
  || { cat "$work/appstream" >&2; fail "appstreamcli refuses the metainfo"; }
for page in "$work/tree"/usr/share/man/man1/*.1.gz; do
  # Lines of Chinese text that groff cannot break at a blank are no fault (lintian passes them too).
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null |
    grep -v -e "can't break line" -e 'cannot adjust line' || true)
  [ -z "$warnings" ] || fail "man warns about $(basename "$page"): $warnings"
done

# lintian: no error; each warning named in the README's list of those kept.
lintian --no-tag-display-limit "$deb" 2>/dev/null | grep -E '^[EW]: ' >"$work/lintian" || true
if grep '^E: ' "$work/lintian"; then fail "lintian reports errors"; fi
kept=$(awk '/^#+ .*lintian/ { inside = 1; next } /^#/ { inside = 0 } inside && /^\| `/ { split($0, cell, "`"); print cell[2] }' "$root/README.md")
while read -r tag; do
  [ -n "$tag" ] || continue
  name=$(echo "$tag" | awk '{ print $3 }')
  grep -qxF "$name" <<<"$kept" || fail "lintian warns of $name, which the README does not list: $tag"
done <"$work/lintian"

echo "package checked: $(basename "$deb"), $(wc -l <"$work/files") files, $(du -k "$deb" | cut -f1) KB; lintian: $(wc -l <"$work/lintian") warnings kept"
