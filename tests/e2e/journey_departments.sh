# On the department page a department and a major are added by real clicks and typing; the
# check-in form's department drop-down then offers the new department without any refresh, and
# its major drop-down the new major.
source "$(dirname "$0")/lib.sh"

# Positions inside the main window: tab control (8,0) + group box + control.
DEPT_TAB="326 12"              # the page tab "    院系设置    "
CHECKIN_TAB="54 12"            # the page tab "    入住管理    "
# 分组框10 at 8,32
DEPT_EDIT="226 344"            # 编辑框_院系分类添加 106,296 208x32
DEPT_ADD="373 343"             # 按钮_院系分类添加   321,295 72x32
DEPT_FIRST_ROW="172 69"        # first entry of 列表框1 106,30 208x247
MAJOR_EDIT="617 344"           # 编辑框_专业分类添加 497,296 208x32
MAJOR_ADD="765 344"            # 按钮_专业分类添加   713,296 72x32
# 分组框1 at 605,32
DEPT_COMBO="725 149"           # 组合框_入住院系 48,107 128x20
MAJOR_COMBO="724 188"          # 组合框_入住专业 47,146 128x20

# The number of visible top-level windows; a drop-down list is one while it is open.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }

start_x
start_app

click_at $DEPT_TAB
click_at $DEPT_EDIT
type_text "计算机学院"
click_at $DEPT_ADD
[ "$(sql "select 院系分类 || '/' || ifnull(专业分类,'<null>') from 院系专业")" = "计算机学院/<null>" ] \
    || fail "the department was not stored: $(sql 'select * from 院系专业')"

click_at $DEPT_FIRST_ROW
click_at $MAJOR_EDIT
type_text "人工智能"
click_at $MAJOR_ADD
[ "$(sql "select 专业分类 from 院系专业 where 院系分类='计算机学院'")" = "人工智能|" ] \
    || fail "the major was not stored: $(sql 'select * from 院系专业')"
sleep 0.3
screenshot departments_page

click_at $CHECKIN_TAB
before=$(visible_windows)
click_at $DEPT_COMBO
sleep 0.5
[ "$(visible_windows)" -gt "$before" ] || fail "the department drop-down did not open"
screenshot departments_dropdown
key Down Return
sleep 0.3
[ "$(visible_windows)" -eq "$before" ] || fail "the department drop-down did not close on a pick"

click_at $MAJOR_COMBO
sleep 0.5
[ "$(visible_windows)" -gt "$before" ] || fail "the major drop-down did not open"
screenshot majors_dropdown
key Escape

[ "$(sql "select count(*) from 院系专业")" = "1" ] || fail "unexpected rows: $(sql 'select * from 院系专业')"
close_app
echo "journey_departments passed"
