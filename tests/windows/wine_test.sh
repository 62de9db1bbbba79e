#!/usr/bin/env bash
# The Windows program tested under Wine (run by `bash scripts/windows --test`):
#   1. the offscreen suites, cross-compiled, each run under Wine by ctest (the build's emulator);
#   2. the server-mode suites against a throwaway PostgreSQL server on loopback;
#   3. the installer, silently, into a new Wine prefix on an X server of its own (Xvfb): the
#      files, the shortcuts and the uninstall entry;
#   4. the installed program: it starts (timed), its first window's captions are characters and
#      not boxes (a screenshot), a check-in through the window is stored in the database the
#      program made in the Wine user's data folder, a list is exported to .xlsx and CSV and
#      printed to a PDF file through the menus and dialogs;
#   5. the installed program in server mode (a Sorvane.conf in %PROGRAMDATA%\Sorvane): a
#      check-in through the window is stored on the server;
#   6. the silent uninstall, which leaves the database and its backups.
#
#   wine_test.sh BUILD_FOLDER INSTALLER
#
# SORVANE_WINE_PARTS=installed runs 3 to 6 only (the suites take most of the time).
#
# Screenshots, logs and the exported files are kept in BUILD_FOLDER/wine-test/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
installer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
cache=${SORVANE_WINDOWS_CACHE:-$HOME/.cache/sorvane-windows}
export SORVANE_WINDOWS_CACHE=$cache
out=$build/wine-test
rm -rf "$out"
mkdir -p "$out"
source "$here/wine_env.sh"
source "$root/tests/support/xvfb.sh"
jobs=${SORVANE_WINDOWS_JOBS:-2}

status=0
XVFB_PID=""
pgdir=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  if [ -n "$pgdir" ]; then
    as_server "$pgbin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pgdir"
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT
step() { printf '\n=== %s (%s)\n' "$*" "$(date +%H:%M:%S)"; }
fail() { echo "FAIL: $*" >&2; import -window root "$out/failure.png" 2>/dev/null || true; exit 1; }
pass() { echo "ok: $*"; }

# Wine's windows (even those of the offscreen suites' hidden message windows) need an X server.
start_xvfb "$out/xvfb.log" || fail "no X server could be started"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# ---------------------------------------------------------------------------------------------
# A throwaway PostgreSQL server on loopback (Wine's programs reach it over TCP, not a socket)
# ---------------------------------------------------------------------------------------------
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
pgdir=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-wine-pg.XXXXXX")
chmod 755 "$pgdir"
mkdir "$pgdir/data" "$pgdir/socket"
touch "$pgdir/log"
as_server() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$pgdir/data" "$pgdir/socket" "$pgdir/log"
  as_server() { runuser -u postgres -- "$@"; }
fi
pgport=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
as_server "$pgbin/initdb" -D "$pgdir/data" -U postgres -A trust -E UTF8 --locale=C >/dev/null
as_server "$pgbin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -w -o \
  "-c listen_addresses=127.0.0.1 -p $pgport -c unix_socket_directories='$pgdir/socket' -c fsync=off -c synchronous_commit=off -c max_connections=200" \
  start >/dev/null || { cat "$pgdir/log"; exit 1; }
psql_server() { psql -h 127.0.0.1 -p "$pgport" -U postgres -X -q -A -t "$@"; }

# ---------------------------------------------------------------------------------------------
# 1, 2. The offscreen suites under Wine
# ---------------------------------------------------------------------------------------------
# The suites that do not run under Wine, and why (test_crash and test_server are not even built
# for Windows: see tests/CMakeLists.txt):
#   test_two_desks  two desk processes write one file side by side: Wine's file locks are kept
#                   by its own server process, not by the system, so SQLite's locking between
#                   two Wine processes is Wine's and not Windows'; it proves nothing about Windows
#   test_trouble    a read-only folder, a file without read permission, a full disk: made with
#                   POSIX file modes, which Wine maps onto Windows' attributes only in part
#   test_location   the folders a Linux desk keeps its data in (~/.local/share, /etc/sorvane)
#                   and their modes
not_under_wine='^test_(two_desks|trouble|location)$'
server_suites='^test_(data|server|availability|checkin|checkout|history|pickers|departments|rooms|queries_.*|datapage)$'

parts=${SORVANE_WINE_PARTS:-all}
if [ "$parts" = all ]; then
step "offscreen suites under Wine"
wine_env "$cache/wine"
suites_start=$SECONDS
ctest --test-dir "$build" -L '^suite$' -E "$not_under_wine" -j"$jobs" --output-on-failure \
  --timeout 600 2>&1 | tee "$out/suites.log" | grep -E '^\s*[0-9]+/[0-9]+ Test|tests passed|FAILED|Failed' || true
grep -q '100% tests passed' "$out/suites.log" || status=1
echo "suites under Wine: $((SECONDS - suites_start)) s"

step "server-mode suites under Wine (PostgreSQL on 127.0.0.1:$pgport)"
server_start=$SECONDS
SORVANE_TEST_PGHOST=127.0.0.1 SORVANE_TEST_PGPORT=$pgport SORVANE_TEST_PGUSER=postgres \
  ctest --test-dir "$build" -R "$server_suites" -E "$not_under_wine" -j"$jobs" --output-on-failure \
  --timeout 600 2>&1 | tee "$out/server-suites.log" | grep -E '^\s*[0-9]+/[0-9]+ Test|tests passed|FAILED|Failed' || true
grep -q '100% tests passed' "$out/server-suites.log" || status=1
echo "server suites under Wine: $((SECONDS - server_start)) s"
wineserver -k 2>/dev/null || true
fi

# ---------------------------------------------------------------------------------------------
# 3. The silent install into a new prefix
# ---------------------------------------------------------------------------------------------
step "silent install"
prefix=$out/prefix
wine_env "$prefix"
# The program is tested as installed: the build's folders are not on its path.
unset WINEPATH
drive=$prefix/drive_c
folder="$drive/Program Files/Sorvane"
wine "$installer" /S
wineserver -w
for file in Sorvane.exe libsorvane_print.dll Qt6Core.dll Qt6Widgets.dll Qt6Sql.dll Qt6PrintSupport.dll \
  platforms/qwindows.dll sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll sqlite3.dll libpq.dll \
  libxlsxwriter.dll libminizip-1.dll translations/qtbase_zh_CN.qm qt.conf uninstall.exe; do
  [ -f "$folder/$file" ] || fail "the installer did not place $file"
done
pass "$(find "$folder" -type f | wc -l) files in C:\\Program Files\\Sorvane"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/通用Sorvane系统"
[ -f "$menu/通用Sorvane系统.lnk" ] || fail "no Start-menu shortcut"
[ -f "$menu/卸载 通用Sorvane系统.lnk" ] || fail "no uninstall shortcut in the Start menu"
[ -f "$drive/users/Public/Desktop/通用Sorvane系统.lnk" ] || fail "no desktop shortcut"
pass "Start-menu and desktop shortcuts"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane' /v QuietUninstallString \
  2>/dev/null | grep -q 'uninstall.exe" /S' || fail "no uninstall entry"
pass "uninstall entry"

# ---------------------------------------------------------------------------------------------
# 4. The installed program
# ---------------------------------------------------------------------------------------------
program='C:\Program Files\Sorvane\Sorvane.exe'
data="$drive/users/$(id -un)/AppData/Local/Sorvane"
DB=$data/Sorvane.mdb
APP_PID=""
WID=""

# Starts the installed program (or the program file and arguments given) and waits for its main
# window; STARTUP is the seconds it took.
start_program() {
  local t0 t1
  [ $# -gt 0 ] || set -- "$program"
  t0=$(date +%s.%N)
  wine "$@" >>"$out/program.log" 2>&1 &
  APP_PID=$!
  # Looked for every 50 ms (xdotool's own --sync looks every half second).
  for _ in $(seq 1200); do
    WID=$(xdotool search --onlyvisible --name '通用Sorvane系统' 2>/dev/null | head -n1) && [ -n "$WID" ] && break
    sleep 0.05
  done
  [ -n "$WID" ] || fail "the main window did not appear"
  t1=$(date +%s.%N)
  STARTUP=$(python3 -c "print(f'{$t1 - $t0:.2f}')")
  sleep 1
}

# Closes the program as the user would (Alt+F4 on the main window) and checks it ended with 0.
close_program() {
  local rc=0 attempt
  for attempt in 1 2 3; do
    # The footer takes the click: the window has the keyboard, whatever had it before.
    click_at 300 560
    xdotool key alt+F4
    timeout 10 tail --pid="$APP_PID" -f /dev/null && break
    [ $attempt = 3 ] && { shot not_ended; fail "the program did not end"; }
  done
  wait "$APP_PID" || rc=$?
  APP_PID=""
  [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc"
  wineserver -w
}

click_at() { xdotool mousemove --window "$WID" "$1" "$2" click 1; sleep 0.4; }
key() { xdotool key "$@"; sleep 0.3; }
shot() { import -window root "$out/$1.png"; }
program_windows() { xdotool search --onlyvisible --classname 'sorvane.exe' 2>/dev/null || true; }

# Makes the focused box hold exactly $1: pasted through the clipboard (Wine takes the X
# clipboard's UTF-8 text), then read back the same way. The box's text is selected with Ctrl+A,
# or with the keys given after the text (Windows' own one-line boxes take no Ctrl+A).
put_text() {
  local attempt shown text=$1
  shift
  local select=("$@")
  [ ${#select[@]} -gt 0 ] || select=(ctrl+a)
  for attempt in 1 2 3 4 5; do
    printf '%s' "$text" | xclip -selection clipboard
    sleep 0.2
    key "${select[@]}"
    key ctrl+v
    printf '<nothing copied>' | xclip -selection clipboard
    sleep 0.2
    key "${select[@]}"
    key ctrl+c
    shown=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
    if [ "$shown" = "$text" ]; then
      key End
      return 0
    fi
    echo "pasted $(printf %q "$text"), the box shows $(printf %q "$shown") (attempt $attempt)" >&2
    sleep 0.5
  done
  fail "the box does not show \"$text\""
}

# Waits for a visible window whose title matches and prints its id.
wait_window() {
  timeout "${2:-20}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1
}
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
wait_file() {
  for _ in $(seq 150); do [ -s "$1" ] && return 0; sleep 0.2; done
  return 1
}
# A message box of the program: a window of it that is neither the main window nor a named one.
wait_message_box() {
  local w
  for _ in $(seq 100); do
    for w in $(program_windows); do
      [ "$w" = "$WID" ] && continue
      xdotool getwindowname "$w" 2>/dev/null | grep -q '确认窗口' && continue
      echo "$w"; return 0
    done
    sleep 0.1
  done
  return 1
}
answer_message_box() {
  local box
  box=$(wait_message_box) || fail "no message box appeared ($1)"
  shot "box_$1"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  key Return
  for _ in $(seq 50); do
    program_windows | grep -qx "$box" || return 0
    sleep 0.1
  done
  fail "the message box ($1) did not close"
}

step "first start of the installed program"
start_program
first=$STARTUP
pass "main window shown after $first s (first start in a new prefix)"
wait_file "$DB" || fail "no database in the user's data folder ($DB)"
pass "database made at C:\\users\\$(id -un)\\AppData\\Local\\Sorvane\\Sorvane.mdb"
import -window "$WID" "$out/first-window.png"
shot first-screen
# The tab captions (入住管理, 房间信息, ...) along the top of the window.
convert "$out/first-window.png" -crop 760x24+0+0 +repage -colorspace Gray "$out/tabs.pgm"
python3 "$here/glyphs.py" "$out/tabs.pgm" 10 || fail "the captions are not drawn as Chinese characters (see first-window.png)"
pass "the tab captions are drawn as Chinese characters"
close_program

sqlite3 "$DB" "insert into 宿舍信息 values ('1203',4,2,'热水器1台,桌椅4套','8675889','1-22','男');
  insert into 宿舍信息 values ('1204',4,4,'桌椅4套','8666875','1-41','男');
  insert into 院系专业 values ('经济技术分院','计算机技术应用|电子商务|');"

# The check-in form, as the Linux journeys find it: tab control (8,0) + group box + control.
FORM_X=$((8 + 605)); FORM_Y=$((0 + 32))
LIST_X=$((8 + 12)); LIST_Y=$((0 + 32))
click_control() { click_at $(($1 + $3 + $5 / 2)) $(($2 + $4 + $6 / 2)); }
pick_item() {
  click_control "$@"
  local n=$7
  for _ in $(seq 2 "$n"); do key Down; done
  key Return
}

# Checks in 王伟 (2006010001) to room 1203 through the window; $1 names the screenshots.
check_in() {
  click_control $LIST_X $LIST_Y 311 356 64 24            # 按钮_查询空房
  sleep 1
  click_at $((LIST_X + 12 + 40)) $((LIST_Y + 20 + 30))   # first row of 超级列表框1: 1203
  click_control $FORM_X $FORM_Y 47 32 128 20; put_text "王伟"          # 编辑框_入住姓名
  pick_item $FORM_X $FORM_Y 47 70 128 20 1                           # 组合框_入住性别: 男
  pick_item $FORM_X $FORM_Y 48 107 128 20 1                          # 组合框_入住院系
  pick_item $FORM_X $FORM_Y 47 146 128 20 1                          # 组合框_入住专业
  click_control $FORM_X $FORM_Y 47 185 128 20; put_text "2006010001"  # 编辑框_入住学号
  pick_item $FORM_X $FORM_Y 47 225 71 20 2                           # 组合框_入住年级: 2007级
  pick_item $FORM_X $FORM_Y 123 225 51 20 3                          # 组合框_入住班级: 3班
  click_control $FORM_X $FORM_Y 47 264 132 20; put_text "13800000000" # 编辑框_入住联系电话
  shot "$1_form"
  click_control $FORM_X $FORM_Y 58 336 75 40                         # 按钮_登记入住
  local confirm
  confirm=$(wait_window '确认窗口') || fail "the confirmation window did not appear"
  sleep 0.5
  shot "$1_confirm"
  xdotool mousemove --window "$confirm" $((95 + 28)) $((192 + 12)) click 1   # 按钮1 确认
  sleep 0.5
  answer_message_box "$1_stored"
  wait_gone '确认窗口' || fail "the confirmation window stayed open"
}
expected_row="2006010001|王伟|1203|男|经济技术分院|计算机技术应用|2007级3班|13800000000"

step "check-in through the window"
start_program
second=$STARTUP
pass "main window shown after $second s (second start)"
check_in checkin
row=$(sqlite3 "$DB" "select 学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式 from 个人信息")
[ "$row" = "$expected_row" ] || fail "stored row is '$row'"
[ "$(sqlite3 "$DB" "select 已住人数 from 宿舍信息 where 宿舍号='1203'")" = 3 ] || fail "the count of 1203 did not rise to 3"
pass "stored in the Wine user's database: $row; 1203 now holds 3"

# The list menu of 超级列表框1 (the free rooms, 1203 still free with 3 of 4): its entries are
# 导出为Excel文件..., 导出为CSV文件..., 打印..., 打印预览..., 复制.
mkdir -p "$drive/exports"
list_menu() {
  click_control $LIST_X $LIST_Y 311 356 64 24            # 按钮_查询空房: the list anew
  sleep 1
  xdotool mousemove --window "$WID" $((LIST_X + 12 + 40)) $((LIST_Y + 20 + 30)) click 3
  sleep 0.8
  local n
  for n in $(seq "$1"); do key Down; done
  key Return
}
# The title and numbering of a workbook or printout, taken as proposed.
take_heading() { # TITLE
  wait_window "^$1\$" >/dev/null || { shot no_heading; fail "the dialog $1 did not appear"; }
  sleep 0.5
  key Return
}
export_list() { # ENTRY TITLE FILE
  list_menu "$1"
  [ "$1" = 1 ] && take_heading '导出设置'
  wait_window "^$2\$" >/dev/null || { shot "no_$3"; fail "the dialog $2 did not appear"; }
  sleep 0.5
  put_text "C:\\exports\\$3"
  key Return
  wait_file "$drive/exports/$3" || { shot "no_$3"; fail "no file C:\\exports\\$3"; }
  answer_message_box "exported_$3" # the message naming the file and its rows
}

step "export to .xlsx and CSV, print to PDF"
export_list 1 '导出为Excel文件' 房间列表.xlsx
unzip -p "$drive/exports/房间列表.xlsx" 'xl/*' >"$out/rooms-xlsx.xml" || fail "房间列表.xlsx is not a workbook"
grep -q '1203' "$out/rooms-xlsx.xml" && grep -q '热水器1台' "$out/rooms-xlsx.xml" || fail "房间列表.xlsx does not hold room 1203"
pass "房间列表.xlsx: $(stat -c %s "$drive/exports/房间列表.xlsx") bytes, holds 1203"
export_list 2 '导出为CSV文件' 房间列表.csv
head -c 3 "$drive/exports/房间列表.csv" | od -An -tx1 | grep -q 'ef bb bf' || fail "房间列表.csv has no byte-order mark"
grep -q '^1203,男,8675889,4,' "$drive/exports/房间列表.csv" || fail "房间列表.csv does not hold 1203: $(cat -A "$drive/exports/房间列表.csv")"
pass "房间列表.csv: $(wc -l <"$drive/exports/房间列表.csv") lines, holds 1203"
list_menu 3
take_heading '打印设置'
# No printer is set up under Wine: the PDF file is chosen in Windows' save dialog.
pdfbox=$(wait_window '^打印到PDF文件$') || { shot no_pdf_dialog; fail "the PDF file dialog did not appear"; }
sleep 1
shot pdf_dialog
# Its file name box (Alt+N, "File name:"), with the proposed name in it.
xdotool windowfocus --sync "$pdfbox" 2>/dev/null || true
key alt+n
put_text 'C:\exports\房间列表.pdf' Home shift+End
key Return
wait_file "$drive/exports/房间列表.pdf" || { shot no_pdf; fail "no file C:\\exports\\房间列表.pdf"; }
# A message after printing, if the program shows one, is answered.
sleep 2
box=$(wait_message_box) && { shot printed; xdotool windowfocus --sync "$box" 2>/dev/null || true; key Return; }

pdftotext "$drive/exports/房间列表.pdf" "$out/rooms.txt"
grep -q '1203' "$out/rooms.txt" || fail "房间列表.pdf does not show 1203"
grep -q '第 *1 *页 */ *共 *1 *页' "$out/rooms.txt" || fail "房间列表.pdf has no page line"
pass "房间列表.pdf: $(pdfinfo "$drive/exports/房间列表.pdf" | sed -n 's/^Pages: *//p') page(s), shows 1203"
shot after_lists
close_program

# ---------------------------------------------------------------------------------------------
# A library loaded on first use is missing: a copy of the installed program without
# libxlsxwriter.dll, on the same database. The export to .xlsx says which file is missing, the
# program goes on, and the CSV export still works.
# ---------------------------------------------------------------------------------------------
step "a missing DLL (libxlsxwriter.dll left out of a copy of the program)"
rm -rf "$drive/Sorvane-copy"
cp -r "$folder" "$drive/Sorvane-copy"
rm "$drive/Sorvane-copy/libxlsxwriter.dll"
start_program 'C:\Sorvane-copy\Sorvane.exe' --database "C:\\users\\$(id -un)\\AppData\\Local\\Sorvane\\Sorvane.mdb"
list_menu 1
take_heading '导出设置'
wait_window '^导出为Excel文件$' >/dev/null || { shot no_xlsx_dialog; fail "the dialog 导出为Excel文件 did not appear"; }
sleep 0.5
put_text 'C:\exports\无库.xlsx'
key Return
wait_gone '^导出为Excel文件$' || { shot xlsx_dialog_stayed; fail "the dialog 导出为Excel文件 stayed open"; }
box=$(wait_message_box) || { shot no_missing_dll_box; fail "no message after the export without libxlsxwriter.dll"; }
shot box_missing_dll
# A Windows message box of Qt's gives its title, text and buttons to Ctrl+C.
xdotool windowfocus --sync "$box" 2>/dev/null || true
printf '<nothing copied>' | xclip -selection clipboard
key ctrl+c
said=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
printf '%s\n' "$said" >"$out/missing-dll-message.txt"
grep -q '导出失败,文件没有保存。' <<<"$said" && grep -q 'libxlsxwriter\.dll' <<<"$said" ||
  fail "the message does not name libxlsxwriter.dll: $said"
key Return
wait_gone_window() { for _ in $(seq 50); do program_windows | grep -qx "$1" || return 0; sleep 0.1; done; return 1; }
wait_gone_window "$box" || fail "the message about libxlsxwriter.dll did not close"
[ ! -e "$drive/exports/无库.xlsx" ] || fail "a file 无库.xlsx was left without its library"
kill -0 "$APP_PID" 2>/dev/null && xdotool getwindowname "$WID" >/dev/null 2>&1 || fail "the program ended after the missing DLL"
pass "the export to .xlsx says: $(grep -o '原因:.*' <<<"$said" | head -n1); the program goes on"
export_list 2 '导出为CSV文件' 无库.csv
grep -q '^1203,男,8675889,4,' "$drive/exports/无库.csv" || fail "无库.csv does not hold 1203"
pass "the CSV export of the same copy still works: 无库.csv holds 1203"
close_program
rm -rf "$drive/Sorvane-copy"

# ---------------------------------------------------------------------------------------------
# 5. Server mode
# ---------------------------------------------------------------------------------------------
step "server mode (PostgreSQL on 127.0.0.1:$pgport)"
psql_server -d postgres -c "create database sorvane_wine"
psql_server -d sorvane_wine -f "$root/database/schema-postgresql.sql" >/dev/null
psql_server -d sorvane_wine -c "insert into 宿舍信息 values ('1203',4,2,'热水器1台,桌椅4套','8675889','1-22','男');
  insert into 宿舍信息 values ('1204',4,4,'桌椅4套','8666875','1-41','男');
  insert into 院系专业 values ('经济技术分院','计算机技术应用|电子商务|');"
mkdir -p "$drive/ProgramData/Sorvane"
printf '[database]\r\nhost=127.0.0.1\r\nport=%s\r\ndbname=sorvane_wine\r\nuser=postgres\r\nsslmode=disable\r\n' "$pgport" \
  >"$drive/ProgramData/Sorvane/Sorvane.conf"
start_program
third=$STARTUP
pass "main window shown after $third s (server mode)"
check_in server
row=$(psql_server -d sorvane_wine -F '|' -c "select 学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式 from 个人信息")
[ "$row" = "$expected_row" ] || fail "stored row on the server is '$row'"
[ "$(psql_server -d sorvane_wine -c "select 已住人数 from 宿舍信息 where 宿舍号='1203'")" = 3 ] || fail "the server's count of 1203 did not rise to 3"
pass "stored on the server: $row"
close_program
rm "$drive/ProgramData/Sorvane/Sorvane.conf"

# ---------------------------------------------------------------------------------------------
# 6. The silent uninstall keeps the data
# ---------------------------------------------------------------------------------------------
step "silent uninstall"
backups=$(find "$data/backups" -type f | wc -l)
wine 'C:\Program Files\Sorvane\uninstall.exe' /S
wineserver -w
[ ! -e "$folder/Sorvane.exe" ] || fail "the program is still installed"
[ ! -e "$drive/users/Public/Desktop/通用Sorvane系统.lnk" ] || fail "the desktop shortcut is still there"
[ "$(sqlite3 "$DB" "select 姓名 from 个人信息")" = 王伟 ] || fail "the database was not kept"
[ "$(find "$data/backups" -type f | wc -l)" = "$backups" ] && [ "$backups" -gt 0 ] || fail "the backups were not kept"
pass "program removed; the database and its $backups backup(s) kept"

echo
echo "start-up under Wine: $first s (first), $second s (second), $third s (server)"
[ $status = 0 ] && echo "wine tests passed" || echo "wine tests: some suites failed (see $out/suites.log, $out/server-suites.log)"
exit $status
