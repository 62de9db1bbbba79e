# A student is checked in and out on the real program: a free room picked from "查询空房", the
# form filled by typing and picking, the check-in confirmed in the second window, the count seen
# rising in the file, then the student checked out again.
source "$(dirname "$0")/lib.sh"

# Positions inside the main window: tab control (8,0) + group box + control.
FORM_X=$((8 + 605)); FORM_Y=$((0 + 32))     # 分组框1
LIST_X=$((8 + 12));  LIST_Y=$((0 + 32))     # 分组框2
OUT_X=$((8 + 12));   OUT_Y=$((0 + 424))     # 分组框3

# Clicks the middle of a control given by its box's origin and its own x,y,w,h.
click_control() { click_at $(($1 + $3 + $5 / 2)) $(($2 + $4 + $6 / 2)); }

# Opens a drop-down list with the pointer and picks its n-th item (1 = first) by keyboard.
pick_item() {
    click_control "$@"
    local n=$7
    for _ in $(seq 2 "$n"); do key Down; done
    key Return
}

# The program's windows that are neither the main window nor the confirmation window (a message box).
wait_message_box() {
    local w
    for _ in $(seq 50); do
        for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
            [ "$w" = "$WID" ] && continue
            [ "$w" = "${CWID:-}" ] && continue
            xdotool getwindowname "$w" 2>/dev/null | grep -q '确认窗口' && continue
            echo "$w"; return 0
        done
        sleep 0.1
    done
    return 1
}

# Answers the message box now shown with its OK button (the Return key).
# Answers the next message box with the key given (Return, its default button, unless named).
answer_message_box() {
    local box
    box=$(wait_message_box) || fail "no message box appeared ($1)"
    screenshot "checkin_$1"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    key "${2:-Return}"
    for _ in $(seq 50); do
        xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qx "$box" || return 0
        sleep 0.1
    done
    fail "the message box ($1) did not close"
}

start_x
mkdir -p "$WORK/app"
cp "$SORVANE_EMPTY_DB" "$WORK/app/Sorvane.mdb"
sqlite3 "$WORK/app/Sorvane.mdb" \
    "insert into 宿舍信息 values ('1203',4,2,'热水器1台,桌椅4套','8675889','1-22','男');
     insert into 宿舍信息 values ('1204',4,4,'桌椅4套','8666875','1-41','男');
     insert into 院系专业 values ('经济技术分院','计算机技术应用|电子商务|');"
start_app

# The free rooms: 1203 only (1204 is full). Pick its row, the first of the list.
click_control $LIST_X $LIST_Y 311 356 64 24            # 按钮_查询空房
sleep 0.5
click_at $((LIST_X + 12 + 40)) $((LIST_Y + 20 + 30))   # first row of 超级列表框1
key Home

# The form, by real typing and picking.
click_control $FORM_X $FORM_Y 47 32 128 20; type_text "王伟"     # 编辑框_入住姓名
pick_item $FORM_X $FORM_Y 47 70 128 20 1                            # 组合框_入住性别: 男
pick_item $FORM_X $FORM_Y 48 107 128 20 1                           # 组合框_入住院系
pick_item $FORM_X $FORM_Y 47 146 128 20 1                           # 组合框_入住专业
click_control $FORM_X $FORM_Y 47 185 128 20; type_text "2006010001"  # 编辑框_入住学号
pick_item $FORM_X $FORM_Y 47 225 71 20 2                            # 组合框_入住年级: 2007级
pick_item $FORM_X $FORM_Y 123 225 51 20 3                           # 组合框_入住班级: 3班
click_control $FORM_X $FORM_Y 47 264 132 20; type_text "13800000000" # 编辑框_入住联系电话
screenshot checkin_form
click_control $FORM_X $FORM_Y 58 336 75 40                          # 按钮_登记入住

# The confirmation window: its own top-level window at 50,50.
CWID=$(timeout 10 xdotool search --sync --onlyvisible --name '确认窗口' | head -n1) || fail "the confirmation window did not appear"
sleep 0.5
cgeom=$(xdotool getwindowgeometry "$CWID")
echo "$cgeom"
echo "$cgeom" | grep -q 'Position: 50,50' || fail "confirmation window not at 50,50"
echo "$cgeom" | grep -q 'Geometry: 333x254' || fail "confirmation window not 333x254"
import -window "$CWID" "$E2E_OUT/checkin_confirm_window.png"
screenshot checkin_confirm
[ "$(sql "select count(*) from 个人信息")" = 0 ] || fail "stored before the confirmation"

xdotool mousemove --window "$CWID" $((95 + 28)) $((192 + 12)) click 1   # 按钮1 确认
sleep 0.3
answer_message_box stored
for _ in $(seq 30); do
    xdotool search --onlyvisible --name '确认窗口' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '确认窗口' >/dev/null 2>&1 && fail "the confirmation window stayed open"

row=$(sql "select 学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式 from 个人信息")
echo "stored: $row"
[ "$row" = "2006010001|王伟|1203|男|经济技术分院|计算机技术应用|2007级3班|13800000000" ] || fail "stored row is $row"
sql "select 入住日期 from 个人信息" | grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$' || fail "bad check-in time"
[ "$(sql "select 已住人数 from 宿舍信息 where 宿舍号='1203'")" = 3 ] || fail "count of 1203 did not rise to 3"
[ "$(sql "select 已住人数 from 宿舍信息 where 宿舍号='1204'")" = 4 ] || fail "count of 1204 changed"
screenshot checkin_after_stored

# The form is ready for the next student: name, number, phone and room are empty (an empty box
# has nothing to copy, so the clipboard keeps its mark); the picks stay.
for box in "47 32 128 20" "47 185 128 20" "47 264 132 20" "48 298 131 20"; do
    # shellcheck disable=SC2086
    click_control $FORM_X $FORM_Y $box
    [ "$(box_text)" = "<nothing copied>" ] || fail "a student's field at $box kept its value after the check-in"
done

# The check-out: look the student up, then confirm.
click_control $OUT_X $OUT_Y 56 16 136 20; type_text "2006010001"   # 编辑框_登记迁出_学号查询
click_control $OUT_X $OUT_Y 216 15 60 24                           # 按钮5 查询
sleep 0.5
screenshot checkin_lookup
click_control $OUT_X $OUT_Y 576 32 75 40                           # 按钮_确认迁出
# First the question naming who leaves: Return answers its default 否, and nobody leaves.
answer_message_box check_out_question
[ "$(sql "select count(*) from 个人信息")" = 1 ] || fail "the student left although the question was answered 否"
click_control $OUT_X $OUT_Y 576 32 75 40                           # 按钮_确认迁出
answer_message_box check_out_question_yes alt+y                      # 是(Y)
answer_message_box checked_out
[ "$(sql "select count(*) from 个人信息")" = 0 ] || fail "the student was not removed"
[ "$(sql "select 已住人数 from 宿舍信息 where 宿舍号='1203'")" = 2 ] || fail "count of 1203 did not fall back to 2"
sleep 0.3
screenshot checkin_after
close_app
echo "journey_checkin passed"
