# Installing the program on a desktop: `cmake --install` into a fresh prefix lays out the program,
# its tools, its printing module, its scripts, the desktop entry, the metainfo, the manual pages
# and the themed icons, and no database. The installed program makes the user's database in the
# user's data folder on the first start (backups beside it); `--database PATH` works on another
# file; installing again leaves the user's data alone. Needs no X server.
source "$(dirname "$0")/lib.sh"

BUILD_DIR=$(dirname "$(dirname "$SORVANE_BIN")")
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
PREFIX="$WORK/办公室 程序"  # blanks and Chinese in the path, as a school's machine may have
ENTRY="$PREFIX/share/applications/sorvane.desktop"
export HOME="$WORK/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
USER_DB="$HOME/.local/share/Sorvane/Sorvane.mdb"

install_into_prefix() {
    cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 \
        || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
}

# Value of a key in the desktop entry's main group.
entry_value() {
    awk -v key="$1" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$ENTRY"
}

# Starts the installed program (offscreen: no display needed) with the given arguments and lets it
# run until the day's backup, made once the window is shown, is in the folder given first.
run_installed() {
    local backups=$1
    shift
    QT_QPA_PLATFORM=offscreen "$PREFIX/bin/sorvane" "$@" >"$WORK/installed.log" 2>&1 &
    APP_PID=$!
    for _ in $(seq 100); do
        compgen -G "$backups/Sorvane-*.mdb" >/dev/null && break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null || { cat "$WORK/installed.log" >&2; fail "the installed program did not keep running"; }
    kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    compgen -G "$backups/Sorvane-*.mdb" >/dev/null || fail "no backup of the day in $backups"
}

install_into_prefix

# The files.
for program in sorvane sorvane-makedb sorvane-copy-to-server; do
    [ -x "$PREFIX/bin/$program" ] || fail "no $program in $PREFIX/bin"
    [ -f "$PREFIX/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
[ -f "$PREFIX/lib/sorvane/libsorvane_print.so" ] || fail "no printing module in $PREFIX/lib/sorvane"
for script in "$SOURCE_DIR"/database/*.sql; do
    cmp -s "$script" "$PREFIX/share/sorvane/$(basename "$script")" || fail "$(basename "$script") is not in $PREFIX/share/sorvane"
done
[ -z "$(find "$PREFIX" -name '*.mdb')" ] || fail "a database was installed: $(find "$PREFIX" -name '*.mdb')"
for size in 16 24 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/sorvane.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] || fail "icon $icon missing or of the wrong size"
done
appstreamcli validate --no-net "$PREFIX"/share/metainfo/*.metainfo.xml >/dev/null || fail "appstreamcli refuses the metainfo"

# The desktop entry.
[ -f "$ENTRY" ] || fail "no desktop entry at $ENTRY"
desktop-file-validate "$ENTRY" || fail "desktop-file-validate refuses the entry"
[ "$(entry_value Type)" = Application ] || fail "Type is not Application"
[ "$(entry_value Icon)" = sorvane ] || fail "Icon does not name the installed icon"
[ "$(entry_value Exec)" = "\"$PREFIX/bin/sorvane\"" ] || fail "Exec does not start the installed program: $(entry_value Exec)"
[ "$(entry_value TryExec)" = "$PREFIX/bin/sorvane" ] || fail "TryExec does not name the installed program"

# The first start makes the user's database from the table definitions, with the delivered
# file's tables, and backs it up beside itself.
run_installed "$HOME/.local/share/Sorvane/backups"
[ -f "$USER_DB" ] || fail "no database in the user's data folder"
[ "$(sqlite3 "$USER_DB" .schema)" = "$(sqlite3 "$SORVANE_EMPTY_DB" .schema)" ] || fail "the user's database lacks the tables"

# Another file named on the command line is used instead, its backups beside it.
mkdir -p "$WORK/共享"
cp "$SORVANE_EMPTY_DB" "$WORK/共享/宿舍.mdb"
rm -r "$HOME/.local/share/Sorvane"
run_installed "$WORK/共享/backups" --database "$WORK/共享/宿舍.mdb"
[ ! -e "$HOME/.local/share/Sorvane" ] || fail "the user's data folder was made though another file was named"

# A second install, and a start after it, keep the data stored meanwhile.
run_installed "$HOME/.local/share/Sorvane/backups"
sqlite3 "$USER_DB" "insert into 宿舍信息 (宿舍号, 可住人数, 已住人数, 入住性别) values ('305', 4, 1, '男');
                    insert into 个人信息 (学号, 姓名, 宿舍号) values ('2024001', '林晓', '305');"
before=$(sqlite3 "$USER_DB" "select * from 宿舍信息; select * from 个人信息;")
rm "$ENTRY"
install_into_prefix
[ -f "$ENTRY" ] || fail "the second install did not put back the entry"
run_installed "$HOME/.local/share/Sorvane/backups"
after=$(sqlite3 "$USER_DB" "select * from 宿舍信息; select * from 个人信息;")
[ -n "$after" ] && [ "$after" = "$before" ] || fail "the stored data changed: '$after'"

echo "journey_install passed"
