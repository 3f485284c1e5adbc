"""What the end-to-end tests share: a virtual desktop, the program under test, pictures of the
screen and the browser bridge.

The tests run the real program on a virtual X desktop started by scripts/desktop (Xvfb, openbox,
picom, a solid background) and drive it the way a user and a browser extension would: xdotool for
the mouse, WebSocket and HTTP for the bridge, root screenshots for what is on screen. Every
program instance gets a temporary HOME and XDG folders, so a user's own files are never touched.

Environment: INKVALE_BIN (the program), INKVALE_SCRIPTS (the scripts folder). CTest sets both.
"""

import asyncio
import ctypes
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import websockets
from PIL import Image, ImageChops, ImageGrab

HERE = Path(__file__).resolve().parent
BIN = Path(os.environ.get("INKVALE_BIN", HERE.parent / "build" / "bin" / "inkvale"))
SCRIPTS = Path(os.environ.get("INKVALE_SCRIPTS", HERE.parent / "scripts"))
ARTIFACTS = Path(os.environ.get("INKVALE_E2E_ARTIFACTS", Path(tempfile.gettempdir()) / "inkvale-e2e"))

SCREEN = (1920, 1080)
BACKGROUND = (0x3A, 0x6E, 0xA5)  # what scripts/desktop paints the root window with
PEN_COLOR = (0xF4, 0x43, 0x36)  # the default drawing colour
BRIDGE_PORT = 9876
FOCUS_PORT = 45291
BRIDGE_URL = f"ws://127.0.0.1:{BRIDGE_PORT}"
PRIMING_S = 1.5  # the overlay takes every click for 1.2 s after it gains focus

# Until the toolbar reports its size, a strip of 500 x 44 at (20, 20) (or 44 x 500 when the
# toolbar stands upright) grown by 5 counts as the toolbar. Tests keep well away from that corner.
AWAY_FROM_TOOLBAR = (600, 0, SCREEN[0], SCREEN[1])


def wait_until(condition, timeout, interval=0.05):
    """Calls condition() until it answers something true or the time is up; returns its last answer."""
    deadline = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(interval)


def port_is_listening(port):
    with socket.socket() as s:
        s.settimeout(1)
        return s.connect_ex(("127.0.0.1", port)) == 0


class Desktop:
    """One virtual desktop from scripts/desktop, with the X tools pointed at it."""

    def __init__(self, tray=False, wm=None, panel=False):
        args = [str(SCRIPTS / "desktop"), "start"] + (["--tray"] if tray else [])
        args += (["--wm", wm] if wm else []) + (["--panel"] if panel else [])
        done = subprocess.run(args, capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise RuntimeError(f"scripts/desktop start failed:\n{done.stderr}")
        values = dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)
        self.display = values["DISPLAY"]
        self.bus = values.get("DBUS_SESSION_BUS_ADDRESS")

    def stop(self):
        subprocess.run([str(SCRIPTS / "desktop"), "stop", self.display], timeout=60, check=False)

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND_"))}
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return env

    def run(self, *args, check=True, timeout=20):
        done = subprocess.run(args, capture_output=True, text=True, env=self.env(), timeout=timeout)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr}")
        return done.stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *map(str, args), check=check)

    def shot(self):
        return ImageGrab.grab(xdisplay=self.display).convert("RGB")

    def shot_of(self, box):
        """A quick look at one part of the screen (left, top, right, bottom)."""
        return ImageGrab.grab(bbox=box, xdisplay=self.display).convert("RGB")

    def find_windows(self, name_regex):
        return [int(w) for w in self.xdotool("search", "--onlyvisible", "--name", name_regex, check=False).split()]

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen, from xwininfo."""
        out = self.run("xwininfo", "-id", str(window))
        field = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            field[key] = value.strip()
        return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]),
                int(field["Width"]), int(field["Height"]))

    def active_window(self):
        """The window with the keyboard focus (the X server's input focus, walked up to the window
        that has a class): the overlay is no window manager's, so _NET_ACTIVE_WINDOW never names
        it."""
        out = self.xdotool("getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def top_level(self, window):
        """The child of the root that holds the window: itself, or the window manager's frame."""
        for _ in range(16):
            tree = self.run("xwininfo", "-tree", "-id", str(window), check=False)
            root = parent = None
            for line in tree.splitlines():
                if "Root window id:" in line:
                    root = int(line.split(":")[1].split()[0], 16)
                elif "Parent window id:" in line:
                    parent = int(line.split(":")[1].split()[0], 16)
            if parent is None or parent == root:
                return window
            window = parent
        return window

    def stacking(self):
        """The root's children bottom to top: every top-level window, managed or not (the overlay
        is not), each a window manager's frame or the window itself; see top_level()."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        display = ctypes.c_void_p(x11.XOpenDisplay(self.env()["DISPLAY"].encode()))
        if not display.value:
            raise AssertionError("could not open the virtual desktop's display")
        try:
            x11.XDefaultRootWindow.restype = ctypes.c_ulong
            root = x11.XDefaultRootWindow(display)
            root_return, parent_return = ctypes.c_ulong(), ctypes.c_ulong()
            children = ctypes.POINTER(ctypes.c_ulong)()
            count = ctypes.c_uint()
            x11.XQueryTree(display, ctypes.c_ulong(root), ctypes.byref(root_return), ctypes.byref(parent_return),
                           ctypes.byref(children), ctypes.byref(count))
            order = [children[i] for i in range(count.value)]
            if children:
                x11.XFree(children)
            return order
        finally:
            x11.XCloseDisplay(display)

    def is_above(self, upper, lower):
        """Whether window `upper` stands above window `lower`."""
        order = self.stacking()
        return order.index(self.top_level(upper)) > order.index(self.top_level(lower))

    def request_close(self, window):
        """What a close button or Alt+F4 makes a window manager send: WM_DELETE_WINDOW. Sent
        straight to the window, which works whether a window manager manages it or not."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        display = ctypes.c_void_p(x11.XOpenDisplay(self.env()["DISPLAY"].encode()))
        if not display.value:
            raise AssertionError("could not open the virtual desktop's display")

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

        try:
            event = Event()
            event.client.type = 33  # ClientMessage
            event.client.window = window
            event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.client.format = 32
            event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.client.data[1] = 0  # CurrentTime
            x11.XSendEvent(display, ctypes.c_ulong(window), 0, 0, ctypes.byref(event))
            x11.XSync(display, 0)
        finally:
            x11.XCloseDisplay(display)

    def locker(self):
        """A stand-in for a screen locker: an override-redirect window over the whole screen, on a
        connection of its own. Close it with close()."""
        return Locker(self.env()["DISPLAY"])

    def move_pointer_by_hand(self, x, y):
        """Moves the pointer the way a mouse does (XTest), which X reports as raw motion.
        (xdotool mousemove warps the pointer, which makes no raw motion.)"""
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        display = ctypes.c_void_p(x11.XOpenDisplay(self.env()["DISPLAY"].encode()))
        if not display.value:
            raise AssertionError("could not open the virtual desktop's display")
        try:
            xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
            x11.XSync(display, 0)
        finally:
            x11.XCloseDisplay(display)

    def drag(self, points, button=1):
        """Presses at the first point, moves through the others in small steps, releases at the last."""
        args = ["mousemove", *points[0], "sleep", "0.05", "mousedown", button]
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            steps = 12
            for i in range(1, steps + 1):
                args += ["mousemove", round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps),
                         "sleep", "0.015"]
        args += ["sleep", "0.05", "mouseup", button]
        self.xdotool(*args)


class XMessage:
    """An xmessage window with one "ok" button: clicking it ends the program with exit code 0."""

    def __init__(self, desktop, text="click me", at=None):
        """`at`: the window's top-left corner; by default it is centred on the screen."""
        self.desktop = desktop
        place = ["-geometry", f"+{at[0]}+{at[1]}"] if at else ["-center"]
        before = set(desktop.find_windows("^xmessage$"))
        self.process = subprocess.Popen(["xmessage", "-buttons", "ok:0", *place, text],
                                        env=desktop.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ids = wait_until(lambda: [w for w in desktop.find_windows("^xmessage$") if w not in before], 10)
        if not ids:
            raise AssertionError("the xmessage window did not appear")
        self.window = ids[0]

    def button_center(self):
        # The button is the lowest window without children in xmessage's tree (the message text
        # and its scroll bar sit above it).
        leaves = []
        lines = self.desktop.run("xwininfo", "-tree", "-id", str(self.window)).splitlines()
        for i, line in enumerate(lines):
            parts = line.split()
            if not parts or not parts[0].startswith("0x"):
                continue
            has_children = i + 1 < len(lines) and "child" in lines[i + 1]
            size, absolute = parts[-2], parts[-1]
            if has_children or "x" not in size:
                continue
            w, h = (int(v) for v in size.split("+")[0].split("x"))
            ax, ay = (int(v) for v in absolute.lstrip("+").split("+"))
            leaves.append((ay, ax, w, h))
        ay, ax, w, h = max(leaves)
        return ax + w // 2, ay + h // 2

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


class Inkvale:
    """The program under test, with its own HOME and XDG folders below `home`."""

    def __init__(self, desktop, home, log_path):
        self.desktop = desktop
        self.home = Path(home)
        self.log_path = Path(log_path)
        self.process = None
        self.window = None
        self.shown_at = None
        self.env_changes = {}  # name: value, or None to leave the variable out
        self.arguments = []  # the command line after the program's name

    @property
    def data_dir(self):
        return self.home / ".local" / "share" / "Inkvale"

    def env(self):
        env = self.desktop.env()
        runtime = self.home / "runtime"
        runtime.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        env.update(HOME=str(self.home), XDG_DATA_HOME=str(self.home / ".local" / "share"),
                   XDG_CONFIG_HOME=str(self.home / ".config"), XDG_CACHE_HOME=str(self.home / ".cache"),
                   XDG_STATE_HOME=str(self.home / ".local" / "state"), XDG_RUNTIME_DIR=str(runtime))
        for name, value in self.env_changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def write_preferences(self, values):
        self.data_dir.mkdir(parents=True, exist_ok=True)
        text = json.dumps({f"inkvale.{key}": value for key, value in values.items()}, indent=2)
        (self.data_dir / "preferences.json").write_text(text)

    def launch(self):
        """Starts the program without waiting for it."""
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen([str(BIN), *self.arguments], env=self.env(), stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log)
        return self

    def start(self, timeout=20):
        """Starts the program and waits until its window is shown and the bridge answers."""
        # The ports are fixed: another program (or a test binding them for a moment) must be gone.
        if not wait_until(lambda: not any(port_is_listening(p) for p in (BRIDGE_PORT, FOCUS_PORT)), 10):
            raise AssertionError(f"port {BRIDGE_PORT} or {FOCUS_PORT} is taken by another program; stop it first")
        self.launch()

        def ready():
            if self.process.poll() is not None:
                return True
            windows = self.desktop.find_windows("^Inkvale$")
            return windows and status() is not None

        wait_until(ready, timeout)
        if self.process.poll() is not None:
            raise AssertionError(f"Inkvale ended at start with code {self.process.returncode}\n{self.log()}")
        windows = self.desktop.find_windows("^Inkvale$")
        if not windows or status() is None:
            raise AssertionError(f"Inkvale not up after {timeout}s (window: {windows})\n{self.log()}")
        # Tooltips or pop-ups could share the title; the overlay is the largest.
        def area(window):
            _, _, width, height = self.desktop.geometry(window)
            return width * height

        self.window = max(windows, key=area)
        self.shown_at = time.monotonic()
        return self

    def wait_until_unprimed(self):
        wait_out_priming(self.shown_at)

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def terminate(self, timeout=15):
        """SIGTERM, then the exit code (None when it did not end in time)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        return self.wait_exit(timeout)

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def log(self):
        try:
            return self.log_path.read_text(errors="replace")
        except FileNotFoundError:
            return ""


# --- the browser bridge ---------------------------------------------------------------------------

def http_get(path="/", port=BRIDGE_PORT, timeout=3, method="GET"):
    """(status, headers, body) of a request (GET unless told), or None when nothing answers."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request(method, path)
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    except OSError:
        return None
    finally:
        connection.close()


def status():
    """The bridge's status object, or None when it does not answer."""
    answer = http_get()
    if not answer or answer[0] != 200:
        return None
    try:
        return json.loads(answer[2])
    except ValueError:
        return None


async def _bridge_session(script, origin):
    async with websockets.connect(BRIDGE_URL, origin=origin, open_timeout=5, ping_interval=None,
                                  close_timeout=2) as ws:
        return await script(ws)


def bridge_session(script, origin=None, timeout=15):
    """Runs the coroutine function script(ws) on a fresh bridge connection; answers its result."""
    return asyncio.run(asyncio.wait_for(_bridge_session(script, origin), timeout))


async def receive_json(ws, timeout=3):
    return json.loads(await asyncio.wait_for(ws.recv(), timeout))


def choose_tool(tool):
    """Selects a tool the way the browser extension does."""

    async def script(ws):
        await receive_json(ws)  # the greeting
        await ws.send(json.dumps({"type": "toolChange", "tool": tool}))
        # A ping answered means the tool change before it has been handled.
        await ws.send(json.dumps({"type": "ping"}))
        return await receive_json(ws)

    return bridge_session(script)


# --- pictures --------------------------------------------------------------------------------------

def is_pen_red(pixel):
    r, g, b = pixel[:3]
    return abs(r - PEN_COLOR[0]) < 40 and abs(g - PEN_COLOR[1]) < 40 and abs(b - PEN_COLOR[2]) < 40


def red_columns(image, x0, x1, y, half_height=8):
    """Share of the columns x0..x1 that hold pen-red pixels within half_height of row y."""
    pixels = image.load()
    hits = sum(any(is_pen_red(pixels[x, yy]) for yy in range(y - half_height, y + half_height + 1))
               for x in range(x0, x1))
    return hits / (x1 - x0)


def foreign_pixels(image, box, color=BACKGROUND):
    """How many pixels in box differ from color, and the bounding box of those."""
    region = image.crop(box)
    differing = sum(n for n, c in region.getcolors(region.width * region.height) if c != color)
    bbox = ImageChops.difference(region, Image.new("RGB", region.size, color)).getbbox()
    if bbox:
        bbox = (bbox[0] + box[0], bbox[1] + box[1], bbox[2] + box[0], bbox[3] + box[1])
    return differing, bbox


# The stroke the tests draw: a straight drag well away from the toolbar.
STROKE = [(700, 400), (1100, 400)]
STROKE_BOXES = [(680, 380, 1120, 420),  # the stroke with its width
                (1060, 360, 1140, 440)]  # the ring that marks the pointer where the drag ended


def stroke_shows(image):
    """True when most of the drawn stroke shows pen red (the ends may be smoothed away)."""
    (x0, y), (x1, _) = STROKE
    return red_columns(image, x0 + 20, x1 - 20, y) >= 0.9


def wait_for_picture(desktop, predicate, timeout=5):
    """Takes screenshots until predicate(image) holds or the time is up; answers (held, last image)."""
    last = None

    def check():
        nonlocal last
        last = desktop.shot()
        return predicate(last)

    return bool(wait_until(check, timeout, interval=0.1)), last


def saved_strokes(program):
    """The strokes of the program's content file, or None when there is no such file."""
    path = program.data_dir / "drawing_content.json"
    if not path.exists():
        return None
    return json.loads(path.read_text()).get("strokes", [])


def wait_out_priming(shown_at):
    """Waits until the click-taking spell after an overlay shown at shown_at gained focus is over."""
    left = shown_at + PRIMING_S - time.monotonic()
    if left > 0:
        time.sleep(left)


def differing_share(a, b, ignore=()):
    """Share of the pixels of two same-sized pictures that differ, outside the boxes in ignore."""
    diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB")).convert("L").point(lambda v: 255 if v > 8 else 0)
    for box in ignore:
        diff.paste(0, box)
    return diff.histogram()[255] / (diff.width * diff.height)


def keep_picture(image, name):
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    path = ARTIFACTS / f"{name}.png"
    image.save(path)
    return path


# --- test cases ------------------------------------------------------------------------------------

class Locker:
    """What a screen locker does to the screen: maps an override-redirect window over all of it,
    then tries to grab the pointer, again and again for a while, as lockers do."""

    def __init__(self, display_name):
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XCreateWindow.restype = ctypes.c_ulong
        self.display = ctypes.c_void_p(x11.XOpenDisplay(display_name.encode()))
        if not self.display.value:
            raise AssertionError("could not open the virtual desktop's display")
        self.root = x11.XDefaultRootWindow(self.display)

        class Attributes(ctypes.Structure):  # XSetWindowAttributes
            _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                        ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                        ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                        ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]

        attributes = Attributes()
        attributes.background_pixel = 0x202020
        attributes.override_redirect = 1
        cw_back_pixel, cw_override_redirect = 1 << 1, 1 << 9
        self.window = x11.XCreateWindow(self.display, ctypes.c_ulong(self.root), 0, 0, SCREEN[0], SCREEN[1], 0,
                                        0, 1, None, ctypes.c_ulong(cw_back_pixel | cw_override_redirect),
                                        ctypes.byref(attributes))  # CopyFromParent depth, InputOutput
        x11.XMapRaised(self.display, ctypes.c_ulong(self.window))
        x11.XSync(self.display, 0)

    def grab_pointer(self, timeout=3):
        """Whether the pointer grab succeeded within timeout (GrabSuccess)."""
        deadline = time.monotonic() + timeout
        while True:
            status = self.x11.XGrabPointer(self.display, ctypes.c_ulong(self.window), 0, 0, 1, 1, 0, 0, 0)
            self.x11.XSync(self.display, 0)
            if status == 0:
                self.x11.XUngrabPointer(self.display, 0)
                self.x11.XSync(self.display, 0)
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)

    def close(self):
        if self.display is not None:
            self.x11.XDestroyWindow(self.display, ctypes.c_ulong(self.window))
            self.x11.XCloseDisplay(self.display)
            self.display = None


class DesktopTestCase(unittest.TestCase):
    """One virtual desktop for all the tests of a class. Programs started through start_inkvale are
    stopped after each test, and their log is printed when the test failed."""

    tray = False
    wm = None  # scripts/desktop's default: openbox with picom
    panel = False
    shared_programs = []

    @classmethod
    def setUpClass(cls):
        if not BIN.exists():
            raise unittest.SkipTest(f"{BIN} is not built")
        cls.work = Path(tempfile.mkdtemp(prefix="inkvale-e2e-"))
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        cls.desktop = Desktop(tray=cls.tray, wm=cls.wm, panel=cls.panel)
        cls.addClassCleanup(cls.desktop.stop)
        cls.shared_programs = []

    @classmethod
    def start_shared_inkvale(cls, preferences=None):
        """A program instance for every test of the class."""
        program = Inkvale(cls.desktop, cls.work / "shared-home", cls.work / "shared.log")
        cls.shared_programs.append(program)
        cls.addClassCleanup(program.kill)
        if preferences:
            program.write_preferences(preferences)
        return program.start()

    def setUp(self):
        self.programs = []

    def new_inkvale(self, home=None, preferences=None):
        """A program instance (not started) for this test; `home` lets two of them share one."""
        index = len(self.programs)
        home = home or self.work / f"{self.id().rsplit('.', 1)[-1]}-home"
        program = Inkvale(self.desktop, home, self.work / f"{self.id().rsplit('.', 1)[-1]}-{index}.log")
        self.programs.append(program)
        self.addCleanup(program.kill)
        if preferences:
            program.write_preferences(preferences)
        return program

    def draw_stroke(self, picture_name):
        """Chooses the pen over the bridge and drags STROKE; fails unless the stroke shows, and
        answers the picture that showed it."""
        self.assertEqual(choose_tool("freehand"), {"type": "pong"})
        # The bridge answers before the overlay has widened its input region for the pen; a hand
        # takes longer than this to reach the canvas.
        time.sleep(0.2)
        self.desktop.drag(STROKE)
        shown, image = wait_for_picture(self.desktop, stroke_shows)
        if not shown:
            self.fail(f"no red stroke along {STROKE}; see {keep_picture(image, picture_name)}")
        return image

    def xmessage(self, text="click me", at=None):
        window = XMessage(self.desktop, text, at)
        self.addCleanup(window.stop)
        return window

    def run(self, result=None):
        if result is None:
            return super().run(result)
        before = len(result.failures) + len(result.errors)
        outcome = super().run(result)
        if len(result.failures) + len(result.errors) > before:
            for program in self.programs + self.shared_programs:
                sys.stderr.write(f"\n----- Inkvale output ({program.log_path.name}) -----\n{program.log()}"
                                 "----- end of Inkvale output -----\n")
        return outcome
