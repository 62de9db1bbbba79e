# A list leaves the screen on a real X server: the room list is filled by a click, a right click
# on it opens its menu, "导出为CSV文件..." is chosen with the keyboard, a file name is typed into
# the export dialog, and the file on the disk holds the list, byte for byte.
source "$(dirname "$0")/lib.sh"

ROOMS_TAB="150 12"            # caption of the page "    房间信息    "
ALL_ROOMS="197 501"           # 按钮所有房间列表: 8+7+134+48, 0+32+457+12
LIST_ROWS="250 250"           # inside 超级列表框2, below its rows

# The program's remembered folder and documents folder stay inside this journey.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
mkdir -p "$HOME/Documents" "$WORK/out"

start_x
mkdir -p "$WORK/app"
cp "$SORVANE_EMPTY_DB" "$WORK/app/Sorvane.mdb"
sqlite3 "$WORK/app/Sorvane.mdb" <<'SQL'
insert into 宿舍信息 values ('101',4,2,'桌椅4套','8661','A-01','男'), ('9',6,6,'桌椅6套,"大"书柜','=8662','A-02','女');
SQL
start_app

click_at $ROOMS_TAB
click_at $ALL_ROOMS
for _ in $(seq 50); do region_drawn 30 72 480 20 && break; sleep 0.1; done
region_drawn 30 72 480 20 || fail "the room list shows no rows"

target="$WORK/out/rooms.csv"
before=$(visible_windows)
xdotool mousemove --window "$WID" $LIST_ROWS click 3
for _ in $(seq 50); do [ "$(visible_windows)" -gt "$before" ] && break; sleep 0.1; done
[ "$(visible_windows)" -gt "$before" ] || fail "the right click opened no menu"
key Down Down Return        # the second entry: 导出为CSV文件...
wait_for_window '^导出为CSV文件$' || { screenshot lists_no_dialog; fail "the export dialog did not appear"; }
sleep 0.3
key ctrl+a
type_text "$target"
key Return
wait_for_file "$target" || { screenshot lists_no_file; fail "no file was written at $target"; }
# The export ends with a message naming the file; Return closes it.
for _ in $(seq 50); do [ "$(visible_windows)" -gt "$before" ] && break; sleep 0.1; done
[ "$(visible_windows)" -gt "$before" ] || { screenshot lists_no_message; fail "no message named the exported file"; }
screenshot lists_exported
key Return
for _ in $(seq 50); do [ "$(visible_windows)" -le "$before" ] && break; sleep 0.1; done
[ "$(visible_windows)" -le "$before" ] || fail "the message naming the exported file did not close"

expected=$(printf '\xEF\xBB\xBF宿舍号,入住性别,电话号码,可住人数,网线端口,宿舍设施\r\n101,男,8661,4,A-01,桌椅4套\r\n9,女,'"'"'=8662,6,A-02,"桌椅6套,""大""书柜"\r\n' | od -An -tx1)
actual=$(od -An -tx1 "$target")
[ "$actual" = "$expected" ] || fail "the file holds another text: $(cat -A "$target")"
# Nothing else was left beside it.
[ "$(ls -A "$WORK/out")" = "rooms.csv" ] || fail "other files were left: $(ls -A "$WORK/out")"
# The folder is remembered for the next export.
grep -q "lastFolder=$WORK/out" "$XDG_CONFIG_HOME/Keldrin/Sorvane.ini" || fail "the folder was not remembered"

close_app
echo "journey_lists passed"
