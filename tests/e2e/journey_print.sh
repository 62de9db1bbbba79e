# Printing from a copy of the program laid out as `bash scripts/run` lays out its demo folder
# (scripts/place.sh): the printing module is found beside the program, the printout's title is taken
# as proposed, the print dialog proposes a
# PDF file in the documents folder (the machine has no printer), Return prints, and the PDF holds
# the list.
source "$(dirname "$0")/lib.sh"

ROOMS_TAB="150 12"            # caption of the page "    房间信息    "
ALL_ROOMS="197 501"           # 按钮所有房间列表
LIST_ROWS="250 250"           # inside 超级列表框2, below its rows

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
mkdir -p "$HOME/Documents"

start_x
mkdir -p "$WORK/app"
cp "$SORVANE_EMPTY_DB" "$WORK/app/Sorvane.mdb"
sqlite3 "$WORK/app/Sorvane.mdb" "insert into 宿舍信息 values ('101',4,2,'桌椅4套','8661','A-01','男'), ('9',6,6,'桌椅6套','8662','A-02','女');"
start_app
[ -f "$WORK/app/libsorvane_print.so" ] || fail "the printing module is not beside the program"

click_at $ROOMS_TAB
click_at $ALL_ROOMS
for _ in $(seq 50); do region_drawn 30 72 480 20 && break; sleep 0.1; done
region_drawn 30 72 480 20 || fail "the room list shows no rows"

# The list's menu, its third entry: 打印...
print_from_menu() {
    local before
    before=$(visible_windows)
    xdotool mousemove --window "$WID" $LIST_ROWS click 3
    for _ in $(seq 50); do [ "$(visible_windows)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(visible_windows)" -gt "$before" ] || fail "the right click opened no menu"
    key Down Down Down Return
}

print_from_menu
# First the printout's title and numbering, taken as proposed.
wait_for_window '^打印设置$' || { screenshot print_no_heading; fail "the print settings dialog did not appear"; }
sleep 0.5
key Return
wait_for_window '^打印$' || { screenshot print_no_dialog; fail "the print dialog did not appear"; }
sleep 0.5
key Return
pdf="$HOME/Documents/房间列表-$(date +%F).pdf"
wait_for_file "$pdf" || { screenshot print_no_pdf; fail "nothing was printed to $pdf: $(ls -A "$HOME/Documents")"; }
for _ in $(seq 50); do [ "$(visible_windows)" -eq 1 ] && break; sleep 0.1; done
[ "$(visible_windows)" -eq 1 ] || { screenshot print_box; fail "a window other than the main window is still open"; }
text=$(pdftotext -layout "$pdf" -)
for cell in 宿舍号 101 8661 桌椅6套; do
    grep -q "$cell" <<<"$text" || fail "the PDF lacks $cell: $text"
done
close_app
echo "journey_print passed"
