# Makes the Debian package from a configured and built build folder with CPack; prints its path.
#   bash tests/package/make_deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out="$build/package"
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; exit 1; }
debs=("$out"/sorvane_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no package" >&2; cat "$build/cpack.log" >&2; exit 1; }
cp "${debs[0]}" "$build/"
echo "$build/$(basename "${debs[0]}")"
