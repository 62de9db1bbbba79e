# What the program loads against what the package declares: runs the first-use probe (every
# library the program loads at start or on first use, on an X server of its own), finds the
# Debian package of each file it mapped, and checks that
#   - each such package is among the package's dependencies or theirs (installed packages'
#     Depends and Pre-Depends, every alternative, virtual names through Provides), and
#   - each dependency declared by hand (SORVANE_DECLARED) is loaded: none is declared in vain.
#   bash tests/package/check_loads.sh PROBE sorvane_<version>_amd64.deb
set -euo pipefail
probe=$1
deb=$2
: "${SORVANE_DECLARED:?the dependencies declared by hand}"
work=$(mktemp -d)
XVFB_PID=""
trap '[ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work/xvfb.log" || fail "no X server could be started"
QT_QPA_PLATFORM=xcb "$probe" "$work" >"$work/mapped" 2>"$work/probe.log" ||
  { cat "$work/probe.log" >&2; fail "the probe failed"; }

# The package of each mapped file of the system, asked of dpkg at once under both names a file
# may have on a merged /usr.
grep -E '^/(usr|lib|lib64|etc)/' "$work/mapped" | sort -u >"$work/system"
{ cat "$work/system"; sed -n 's|^/usr/|/|p' "$work/system"; } |
  xargs -d '\n' dpkg -S 2>/dev/null | awk -F': ' '/^diversion / { next } { n = split($1, p, ", "); for (i = 1; i <= n; i++) { sub(/:.*/, "", p[i]); print p[i] "\t" $2 } }' >"$work/owners" || true
cut -f1 "$work/owners" | sort -u >"$work/loaded"
cut -f2 "$work/owners" | sort -u >"$work/owned"
while read -r file; do
  grep -qxF "$file" "$work/owned" || grep -qxF "${file#/usr}" "$work/owned" || echo "$file"
done <"$work/system" >"$work/unowned"

# The dependency closure of the package over the installed packages.
# Counted in too: the essential packages, always there; and what is loaded only when it is
# installed, by Qt's X11 platform plugin for the cursor theme: libXcursor (with what it needs).
dpkg-query -W -f='${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\t${Essential}\n' >"$work/installed"
optional="libxcursor1"
{ dpkg-deb -f "$deb" Depends; echo ", $optional"; awk -F'\t' '$4 == "yes" { printf ", %s", $1 }' "$work/installed"; } |
  awk -v installed="$work/installed" '
  function names(list, out,    parts, n, i, alternatives, m, j, name) {
    n = split(list, parts, ",")
    for (i = 1; i <= n; i++) {
      m = split(parts[i], alternatives, "|")
      for (j = 1; j <= m; j++) {
        name = alternatives[j]
        sub(/\(.*\)/, "", name); sub(/\[.*\]/, "", name); gsub(/[ \t]/, "", name); sub(/:.*/, "", name)
        if (name != "") out[name] = 1
      }
    }
  }
  BEGIN {
    FS = "\t"
    while ((getline line < installed) > 0) {
      split(line, f, "\t")
      depends[f[1]] = f[3]
      delete provided; names(f[2], provided)
      for (p in provided) provider[p] = provider[p] " " f[1]
    }
  }
  { all = all "," $0 }
  END {
    names(all, todo)
    while (length(todo) > 0) {
      for (name in todo) break
      delete todo[name]
      if (name in closure) continue
      closure[name] = 1
      n = split(provider[name], via, " ")
      for (i = 1; i <= n; i++) if (!(via[i] in closure)) todo[via[i]] = 1
      if (name in depends) { delete next_; names(depends[name], next_); for (d in next_) if (!(d in closure)) todo[d] = 1 }
    }
    for (name in closure) print name
  }' | sort -u >"$work/closure"

missing=$(comm -23 "$work/loaded" "$work/closure")
[ -z "$missing" ] || fail "the program loads files of packages the package does not depend on: $missing"
unused=""
for package in $SORVANE_DECLARED; do
  grep -qxF "$package" "$work/loaded" || unused="$unused $package"
done
[ -z "$unused" ] || fail "declared but never loaded:$unused"
echo "loads checked: $(wc -l <"$work/loaded") packages loaded, all within the $(wc -l <"$work/closure") the package depends on;" \
  "every one declared by hand is loaded ($SORVANE_DECLARED)"
[ ! -s "$work/unowned" ] || echo "mapped files of no package (caches, the build's own): $(tr '\n' ' ' <"$work/unowned")"
