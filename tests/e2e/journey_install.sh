# Installing the program on a desktop: `cmake --install` into a fresh prefix lays out the program
# folder (program, printing module, empty database, icon), the desktop entry and the themed icons;
# installing again over it keeps a database that already holds data. Needs no X server.
source "$(dirname "$0")/lib.sh"

BUILD_DIR=$(dirname "$(dirname "$SORVANE_BIN")")
PREFIX="$WORK/办公室 程序"  # blanks and Chinese in the path, as a school's machine may have
FOLDER="$PREFIX/lib/sorvane"
ENTRY="$PREFIX/share/applications/sorvane.desktop"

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

install_into_prefix

# The program folder.
[ -x "$FOLDER/sorvane" ] || fail "no program in $FOLDER"
[ -f "$FOLDER/Sorvane.mdb" ] || fail "no database beside the installed program"
[ -f "$FOLDER/libsorvane_print.so" ] || fail "no printing module beside the installed program"
[ -w "$FOLDER" ] && [ -w "$FOLDER/Sorvane.mdb" ] || fail "the database folder is not writable"
cmp -s "$FOLDER/Sorvane.mdb" "$SORVANE_EMPTY_DB" || fail "the installed database is not the empty delivered one"
[ "$(sqlite3 "$FOLDER/Sorvane.mdb" "select count(*) from sqlite_master where type='table'")" = 4 ] || fail "the installed database lacks its tables"
[ "$(identify -format '%m %wx%h' "$FOLDER/sorvane.png")" = "PNG 256x256" ] || fail "no program icon in the folder"

# The themed icons the desktop entry names.
for size in 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/sorvane.png"
    [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] || fail "icon $icon missing or of the wrong size"
done

# The desktop entry.
[ -f "$ENTRY" ] || fail "no desktop entry at $ENTRY"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$ENTRY" || fail "desktop-file-validate refuses the entry"
else
    echo "desktop-file-validate not installed; checking the entry's keys only"
fi
[ "$(head -n1 "$ENTRY")" = "[Desktop Entry]" ] || fail "the entry does not start with its group"
[ "$(entry_value Type)" = Application ] || fail "Type is not Application"
[ -n "$(entry_value Name)" ] || fail "no Name"
[ -n "$(entry_value Categories)" ] || fail "no Categories"
[ "$(entry_value Terminal)" = false ] || fail "Terminal is not false"
[ "$(entry_value Icon)" = sorvane ] || fail "Icon does not name the installed icon"
[ "$(entry_value Exec)" = "\"$FOLDER/sorvane\"" ] || fail "Exec does not start the installed program: $(entry_value Exec)"
[ "$(entry_value TryExec)" = "$FOLDER/sorvane" ] || fail "TryExec does not name the installed program"

# The installed program starts from its folder (no display needed for that: offscreen).
QT_QPA_PLATFORM=offscreen "$FOLDER/sorvane" >"$WORK/installed.log" 2>&1 &
APP_PID=$!
sleep 1.5
kill -0 "$APP_PID" 2>/dev/null || { cat "$WORK/installed.log" >&2; fail "the installed program did not keep running"; }
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
APP_PID=""

# A second install over the first keeps the data stored meanwhile, and still installs the rest.
sqlite3 "$FOLDER/Sorvane.mdb" "insert into 宿舍信息 (宿舍号, 可住人数, 已住人数, 入住性别) values ('305', 4, 1, '男');
                               insert into 个人信息 (学号, 姓名, 宿舍号) values ('2024001', '林晓', '305');"
before=$(sqlite3 "$FOLDER/Sorvane.mdb" "select * from 宿舍信息; select * from 个人信息;")
rm "$ENTRY" "$FOLDER/sorvane.png"
install_into_prefix
grep -q "Keeping the database" "$WORK/install.log" || fail "the second install did not say it keeps the database"
after=$(sqlite3 "$FOLDER/Sorvane.mdb" "select * from 宿舍信息; select * from 个人信息;")
[ "$after" = "$before" ] || fail "the second install changed the stored data: '$after'"
[ -n "$after" ] || fail "the stored rows are gone"
[ -f "$ENTRY" ] && [ -f "$FOLDER/sorvane.png" ] || fail "the second install did not put back the entry and the icon"

echo "journey_install passed"
