# Accounts on the real program: a database without any starts straight into the main window; the
# first account (a 管理员) and a 只读 one are made in "账号与权限" from the data page; the next start
# asks for a login in its own window, refuses a wrong password, lets the 只读 account in, and the
# main window's write buttons then do nothing for it.
source "$(dirname "$0")/lib.sh"

DATA_TAB="507 12"                           # the page tab "    数据管理    "
IMPORT_X=$((8 + 456)); IMPORT_Y=$((0 + 298)) # 分组框_导入
OUT_X=$((8 + 12));     OUT_Y=$((0 + 424))    # 分组框3 (the check-out)

click_control() { click_at $(($1 + $3 + $5 / 2)) $(($2 + $4 + $6 / 2)); }

# The newest visible window of the program whose title matches, waited for.
window_named() {
    local w
    for _ in $(seq 100); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

# Every visible window of the program but the ones given: a message box.
other_window() {
    local w skip
    for _ in $(seq 100); do
        for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
            skip=""
            for known in "$@"; do [ "$w" = "$known" ] && skip=yes; done
            [ -n "$skip" ] || { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# Answers the message box that appears beside the known windows with Return, and waits for it to go.
answer_box() {
    local name=$1; shift
    local box
    box=$(other_window "$@") || fail "no message box appeared ($name)"
    screenshot "accounts_$name"
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    key Return
    for _ in $(seq 100); do
        xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qx "$box" || return 0
        sleep 0.1
    done
    fail "the message box ($name) did not close"
}

# A password box cannot be read back (it copies nothing): its text is typed as plain ASCII keys,
# each of which has a key of its own, and what it did is seen in the file or the login's answer.
type_password() { key ctrl+a; xdotool type --delay 30 "$1"; sleep 0.2; }

start_x
mkdir -p "$WORK/app"
cp "$SORVANE_EMPTY_DB" "$WORK/app/Sorvane.mdb"
sqlite3 "$WORK/app/Sorvane.mdb" \
    "insert into 宿舍信息 values ('1203',4,1,'','','','男');
     insert into 个人信息(学号,姓名,宿舍号,性别) values ('2006010001','王伟','1203','男');"
start_app
xdotool getwindowname "$WID" | grep -q '登录' && fail "a database without accounts asked for a login"

# The first account, from the data page.
# shellcheck disable=SC2086
click_at $DATA_TAB
click_control $IMPORT_X $IMPORT_Y 236 22 106 26                 # 按钮_账号与权限
AWID=$(window_named '^账号与权限$') || fail "the accounts window did not open"
xdotool windowfocus --sync "$AWID" 2>/dev/null || true
type_text "admin"                                                # 编辑框_账号_用户名 (focused)
key Tab
type_password "admin-pass-1"                                     # 编辑框_账号_密码
key Return                                                       # makes the account
answer_box first_account "$WID" "$AWID"
[ "$(sql "select 用户名||':'||角色 from 账号")" = "admin:管理员" ] || fail "the first account is $(sql "select 用户名||':'||角色 from 账号")"
sql "select 密码散列 from 账号" | grep -q '^\$argon2id\$' || fail "the password is not kept as an Argon2id hash"

# A 只读 account: name, password, the role two down from 管理员, then 新建账号.
xdotool windowfocus --sync "$AWID" 2>/dev/null || true
key shift+Tab
type_text "viewer"
key Tab
type_password "viewer-pass-1"
key Tab
key Down; key Down                                               # 组合框_账号_角色: 只读
key Tab
key space                                                        # 按钮_账号_新建
answer_box second_account "$WID" "$AWID"
[ "$(sql "select 用户名||':'||角色 from 账号 where 用户名='viewer'")" = "viewer:只读" ] \
    || fail "the second account is $(sql "select group_concat(用户名||':'||角色) from 账号")"
screenshot accounts_made
close_app

# The next start asks first.
"$WORK/app/sorvane" >"$WORK/app.log" 2>&1 &
APP_PID=$!
LWID=$(window_named '^登录') || fail "the login window did not appear"
xdotool search --onlyvisible --name '^通用Sorvane系统 Keldrin' >/dev/null 2>&1 && fail "the main window showed before the login"
screenshot accounts_login
xdotool windowfocus --sync "$LWID" 2>/dev/null || true
WID=$LWID
type_text "viewer"
key Tab
type_password "wrong-pass-1"
key Return
answer_box wrong_password "$LWID"
[ "$(sql "select 操作||':'||内容 from 操作日志 order by 序号 desc limit 1")" = "登录失败:viewer" ] || fail "the failed login is not in the log"
xdotool windowfocus --sync "$LWID" 2>/dev/null || true
key shift+Tab
type_text "viewer"
key Tab
type_password "viewer-pass-1"
key Return
WID=$(window_named '^通用Sorvane系统 Keldrin') || fail "the main window did not appear after the login"
sleep 0.5
[ "$(sql "select 账号||':'||操作 from 操作日志 order by 序号 desc limit 1")" = "viewer:登录" ] || fail "the login is not in the log"

# 确认迁出 is disabled: a click on it asks nothing. The 查询 beside it, clicked after, answers
# (its box says to type a number), so the first click has surely been handled by then.
click_control $OUT_X $OUT_Y 56 16 136 20; type_text "2006010001"   # 编辑框_登记迁出_学号查询
click_control $OUT_X $OUT_Y 576 32 75 40                           # 按钮_确认迁出 (disabled)
key ctrl+a; key BackSpace
click_control $OUT_X $OUT_Y 216 15 60 24                           # 按钮5 查询
box=$(other_window "$WID") || fail "查询 gave no message"
screenshot accounts_readonly
# Were it the check-out's question instead, 是 (Alt+Y) would check the student out.
xdotool windowfocus --sync "$box" 2>/dev/null || true
key alt+y
if xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qx "$box"; then
    key Return
fi
for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qx "$box" || break
    sleep 0.1
done
# Nothing else came up (a refusal of a check-out that was tried would).
for _ in 1 2 3 4 5; do
    [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -vcx "$WID")" = 0 ] || fail "another box came up after the lookup's"
    sleep 0.1
done
[ "$(sql "select count(*) from 个人信息")" = 1 ] || fail "the 只读 account checked the student out"
[ "$(sql "select count(*) from 操作日志 where 操作='迁出'")" = 0 ] || fail "a check-out was logged for the 只读 account"
close_app
echo "journey_accounts passed"
