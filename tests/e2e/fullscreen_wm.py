#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The full-screen and maximising part of a window manager, for an X server that has none.
Standard library only (libX11 through ctypes).

    fullscreen_wm.py [--workarea WxH+X+Y]

It announces _NET_WM_STATE_FULLSCREEN on the root window and then answers the requests that
clients send for it (a _NET_WM_STATE client message to the root window, as EWMH describes):
"add" moves the window to cover the screen and sets its _NET_WM_STATE; "remove" puts it back
where it was. Each request handled is printed as "fullscreen on WINDOW WxH" or
"fullscreen off WINDOW WxH" with the size given. Like a window manager it gives the input
focus to each window that appears (SDL leaves that to one once it sees one). It prints
"ready" once it listens and runs until it is killed. It redirects nothing, so other clients
keep moving and sizing windows.

With --workarea it announces that area as the screen's usable one (_NET_WORKAREA, as a panel
leaves it) and answers requests for _NET_WM_STATE_MAXIMIZED_VERT and _HORZ together: "add"
moves the window to cover the area, printed as "maximised on WINDOW WxH"; "remove" puts it
back, "maximised off WINDOW WxH".
"""
import ctypes
import sys

from xlib import CLIENT_MESSAGE, ClientMessage, load

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19
REVERT_TO_PARENT = 2
PROP_MODE_REPLACE = 0
XA_ATOM = 4
XA_CARDINAL = 6
XA_WINDOW = 33
STATE_REMOVE, STATE_ADD, STATE_TOGGLE = 0, 1, 2


class MapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", ctypes.c_ulong),
        ("window", ctypes.c_ulong),
        ("override_redirect", ctypes.c_int),
    ]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("map", MapEvent),
                ("pad", ctypes.c_long * 24)]


def main():
    workarea = None
    if len(sys.argv) == 3 and sys.argv[1] == "--workarea":
        size, _, place = sys.argv[2].partition("+")
        try:
            workarea = tuple(int(n) for n in place.split("+") + size.split("x"))
        except ValueError:
            workarea = ()
    if len(sys.argv) not in (1, 3) or (len(sys.argv) == 3 and len(workarea or ()) != 4):
        print(__doc__, file=sys.stderr)
        return 2
    x11 = load()
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    x11.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                   ctypes.c_ulong]
    x11.XSetErrorHandler.restype = ctypes.c_void_p

    display = x11.XOpenDisplay(None)
    if not display:
        print("fullscreen_wm.py: cannot open the display", file=sys.stderr)
        return 1
    # A window that goes away while a request is handled is no reason to stop.
    error_handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
        lambda _display, _error: 0)
    x11.XSetErrorHandler(error_handler)
    root = x11.XDefaultRootWindow(display)
    screen = x11.XDefaultScreen(display)
    width, height = x11.XDisplayWidth(display, screen), x11.XDisplayHeight(display, screen)
    atom = lambda name: x11.XInternAtom(display, name, 0)
    net_wm_state, fullscreen = atom(b"_NET_WM_STATE"), atom(b"_NET_WM_STATE_FULLSCREEN")

    def set_atoms(window, prop, kind, values):
        array = (ctypes.c_long * max(1, len(values)))(*values)
        x11.XChangeProperty(display, window, prop, kind, 32, PROP_MODE_REPLACE, array,
                            len(values))

    maximised = [atom(b"_NET_WM_STATE_MAXIMIZED_VERT"), atom(b"_NET_WM_STATE_MAXIMIZED_HORZ")]
    supported = [net_wm_state, fullscreen]
    if workarea:
        supported += maximised + [atom(b"_NET_WORKAREA")]
        set_atoms(root, atom(b"_NET_WORKAREA"), XA_CARDINAL, list(workarea))
    set_atoms(root, atom(b"_NET_SUPPORTED"), XA_ATOM, supported)
    set_atoms(root, atom(b"_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, [root])
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    print("ready", flush=True)

    saved = {}  # window -> (x, y, width, height) before it went full screen
    unmaximised = {}  # window -> (x, y, width, height) before it was maximised

    def geometry(window):
        root_back = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = (ctypes.c_uint() for _ in range(4))
        x11.XGetGeometry(display, window, ctypes.byref(root_back), ctypes.byref(x),
                         ctypes.byref(y), ctypes.byref(w), ctypes.byref(h),
                         ctypes.byref(border), ctypes.byref(depth))
        return (x.value, y.value, w.value, h.value)

    event = Event()
    while True:
        x11.XNextEvent(display, ctypes.byref(event))
        if event.type == MAP_NOTIFY and not event.map.override_redirect:
            x11.XSetInputFocus(display, event.map.window, REVERT_TO_PARENT, 0)
            x11.XSync(display, 0)
            continue
        message = event.client
        if event.type != CLIENT_MESSAGE or message.message_type != net_wm_state:
            continue
        window, action = message.window, message.data[0]
        if workarea and sorted(message.data[1:3]) == sorted(maximised):
            turn_on = action == STATE_ADD or (action == STATE_TOGGLE and window not in unmaximised)
            if turn_on and window not in unmaximised:
                unmaximised[window] = geometry(window)
                set_atoms(window, net_wm_state, XA_ATOM, maximised)
                x11.XMoveResizeWindow(display, window, *workarea)
                print(f"maximised on {window} {workarea[2]}x{workarea[3]}", flush=True)
            elif not turn_on and window in unmaximised:
                x, y, w, h = unmaximised.pop(window)
                set_atoms(window, net_wm_state, XA_ATOM, [])
                x11.XMoveResizeWindow(display, window, x, y, w, h)
                print(f"maximised off {window} {w}x{h}", flush=True)
            x11.XSync(display, 0)
            continue
        if fullscreen not in (message.data[1], message.data[2]):
            continue
        turn_on = action == STATE_ADD or (action == STATE_TOGGLE and window not in saved)
        if turn_on and window not in saved:
            saved[window] = geometry(window)
            set_atoms(window, net_wm_state, XA_ATOM, [fullscreen])
            x11.XMoveResizeWindow(display, window, 0, 0, width, height)
            print(f"fullscreen on {window} {width}x{height}", flush=True)
        elif not turn_on and window in saved:
            x, y, w, h = saved.pop(window)
            set_atoms(window, net_wm_state, XA_ATOM, [])
            x11.XMoveResizeWindow(display, window, x, y, w, h)
            print(f"fullscreen off {window} {w}x{h}", flush=True)
        x11.XSync(display, 0)

if __name__ == "__main__":
    sys.exit(main())
