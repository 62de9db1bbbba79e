# Sourced by the scripts that need an X server of their own. start_xvfb LOG starts Xvfb on a free
# display (Xvfb picks one and reports it, so servers started at the same time never share one),
# exports DISPLAY and sets XVFB_PID; it fails when no server starts within 20 s.
start_xvfb() {
    local fd n=""
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$1" 2>&1 &
    XVFB_PID=$!
    read -r -t 20 -u "$fd" n || { exec {fd}<&-; return 1; }
    exec {fd}<&-
    export DISPLAY=":$n"
}
