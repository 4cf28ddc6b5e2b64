#!/bin/bash
# SPDX-License-Identifier: MIT
# A remembered window size bigger than the screen (saved on a larger monitor) opens shrunk to
# the largest whole multiple of 640x480 that fits the screen's usable area (here an 800x600
# screen whose top 30 rows a panel takes) and fully inside that area. The shrunk size is not
# written back, not even by Alt+Enter; a resize by the player is. Maximising is remembered as
# "maximised = yes" with the size the window goes back to, and the next start opens maximised.
#   window_fits_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

"$REPLAY" --frame "$WORK/menu.png" "" >/dev/null 2>&1
[ -s "$WORK/menu.png" ] || fail "the replay wrote no frame"

# geometry_is WxH+X+Y WHAT: the window's size and place on the screen, as the X server has them.
geometry_is() {
    local now deadline=$(($(now_ms) + 10000))
    while :; do
        now=$(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X:/ { x = $4 }
            /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
            END { print w "x" h "+" x "+" y }')
        [ "$now" = "$1" ] && return 0
        [ "$(now_ms)" -gt "$deadline" ] && fail "$2: the window is at ${now:-nothing}, want $1"
        sleep 0.05
    done
}

# wm_state add|remove: asks the window manager to maximise the window or to restore it, as its
# title bar's button does (an EWMH _NET_WM_STATE message to the root window).
wm_state() {
    python3 - "$WINDOW" "$1" <<'EOF' || fail "could not send _NET_WM_STATE $1"
import ctypes, sys
sys.path.insert(0, __import__("os").environ["E2E_DIR"])
from xlib import CLIENT_MESSAGE, Event, load
x11 = load()
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.POINTER(Event)]
display = x11.XOpenDisplay(None)
atom = lambda name: x11.XInternAtom(display, name, 0)
event = Event()
event.client.type = CLIENT_MESSAGE
event.client.window = int(sys.argv[1])
event.client.message_type = atom(b"_NET_WM_STATE")
event.client.format = 32
event.client.data[0] = 1 if sys.argv[2] == "add" else 0
event.client.data[1] = atom(b"_NET_WM_STATE_MAXIMIZED_VERT")
event.client.data[2] = atom(b"_NET_WM_STATE_MAXIMIZED_HORZ")
# SubstructureRedirect | SubstructureNotify, as EWMH asks.
sent = x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, (1 << 20) | (1 << 19),
                      ctypes.byref(event))
x11.XSync(display, 0)  # taken by the server before this program ends (see xlib.py)
sys.exit(0 if sent else 1)
EOF
}
export E2E_DIR

start_xvfb 800x600
python3 "$E2E_DIR/fullscreen_wm.py" --workarea 800x570+0+30 >"$WORK/wm.log" 2>&1 &
STARTED_PIDS+=($!)
GAME_PID=$!  # wait_line gives up when this process ends
wait_line "$WORK/wm.log" ready 10

conf="$WORK/fits.conf"
printf 'fullscreen = no\nwindow_size = 1600x1200\n' >"$conf"
start_game fits BOLTRAMIXEN_CONFIG="$conf" -- --scale integer
wait_line "$WORK/fits.trace" "$menu_line" 15
find_window "$GAME_PID"
# 640x480 is the largest multiple in 800x570, centred in it: x 80, y 30 + 45.
geometry_is 640x480+80+75 "a remembered 1600x1200 on an 800x600 screen"
expect_picture "$WORK/menu.png" fits-start
sleep 0.7  # longer than a resize takes to settle: a settled size would be written by now
grep -qxF "window_size = 1600x1200" "$conf" || fail "the shrunk size was written: $(cat "$conf")"
echo "ok: a remembered 1600x1200 opens as 640x480 inside the usable area of an 800x600 screen"

press alt+Return
wait_line "$WORK/wm.log" "fullscreen on $WINDOW" 5
has_line "$conf" "fullscreen = yes" "Alt+Enter"
press alt+Return
wait_line "$WORK/wm.log" "fullscreen off $WINDOW" 5
has_line "$conf" "fullscreen = no" "Alt+Enter back"
geometry_is 640x480+80+75 "back from full screen"
grep -qxF "window_size = 1600x1200" "$conf" || fail "Alt+Enter wrote the shrunk size: $(cat "$conf")"
echo "ok: Alt+Enter keeps the remembered size, not the shrunk one"

xdotool windowsize "$WINDOW" 700 520 || fail "xdotool windowsize 700 520"
has_line "$conf" "window_size = 700x520" "the player's resize"
wm_state add
wait_line "$WORK/wm.log" "maximised on $WINDOW 800x570" 5
has_line "$conf" "maximised = yes" "maximising"
expect_picture "$WORK/menu.png" fits-maximised
grep -qxF "window_size = 700x520" "$conf" || fail "maximising changed window_size: $(cat "$conf")"
wm_state remove
wait_line "$WORK/wm.log" "maximised off $WINDOW 700x520" 5
has_line "$conf" "maximised = no" "restoring"
grep -qxF "window_size = 700x520" "$conf" || fail "restoring changed window_size: $(cat "$conf")"
wm_state add
has_line "$conf" "maximised = yes" "maximising again"
press 3
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 0 ] || fail "after \"3\": status $STATUS, want 0"
echo "ok: a resize is remembered; maximising is remembered apart from the size"

start_game again BOLTRAMIXEN_CONFIG="$conf" -- --scale integer
wait_line "$WORK/again.trace" "$menu_line" 15
find_window "$GAME_PID"
state=$(xprop -id "$WINDOW" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
    fail "the next start is not maximised: $state"
press 3
wait_exit "$GAME_PID" 5
grep -qxF "window_size = 700x520" "$conf" || fail "the next start changed window_size: $(cat "$conf")"
echo "ok: the next start opens maximised"

echo "window_fits_e2e: all passed"
