"""Inkvale in a Wayland session: the real program through XWayland on a headless sway
(scripts/wayland-desktop), beside a native Wayland window, driven from its command line and a
virtual mouse (wayland_pointer.py), checked by the compositor's own pictures (grim).

There the desktop portal takes the screenshots: it answers with a file URI, which the program
reads and deletes. XWayland gives the compositor no input region for the overlay, so with the
cursor tool a click beneath it reaches X11 windows (XWayland picks the X window itself) but no
native Wayland window; only the first is checked here.

Started by root (as CI is), the desktop and every program on it run as an unprivileged user
(sway refuses root; its session bus and XWayland take only their own user); the mouse, a plain
Wayland client, needs no such care.

Environment: INKVALE_BIN (the program), INKVALE_SCRIPTS (the scripts folder). CTest sets both.
"""

import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

from inkvale_e2e import (BACKGROUND, BIN, BRIDGE_PORT, FOCUS_PORT, SCREEN, SCRIPTS, differing_share,
                         keep_picture, port_is_listening, red_columns, wait_out_priming, wait_until)
from wayland_pointer import VirtualPointer

# What cannot run here at all (scripts/wayland-desktop's exit status for it): the test skips.
CANNOT_RUN = 3
# The native Wayland window (wev draws a grey checkerboard), placed under the toolbar's corner
# so the overlay has to draw over it.
WAYLAND_WINDOW = (0, 0, 640, 720)
CHECKERBOARD = {(238, 238, 238), (102, 102, 102)}
TOOLBAR = (15, 15, 69, 667)  # where the upright toolbar stands at the start
TOOLBAR_AREA = (0, 0, 100, 700)  # with its soft shadow
# Across the Wayland window's right edge and on over the background.
STROKE = [(300, 400), (1100, 400)]
STROKE_BAND = (STROKE[0][0] - 20, STROKE[0][1] - 20, STROKE[1][0] + 20, STROKE[1][1] + 20)
RING = (1060, 360, 1140, 440)  # the ring that marks the pointer where a drag ended
CORNER = (SCREEN[0] - 20, SCREEN[1] - 20, *SCREEN)  # where the cursor is parked
REGION = (200, 300, 900, 560)  # a region screenshot: part window, part background, the stroke
PORTAL_FILE = Path("/tmp/out.png")  # where the portal's wlr back end leaves its picture


def stroke_shows(image):
    (x0, y), (x1, _) = STROKE
    return red_columns(image, x0 + 20, x1 - 20, y) >= 0.9


def shows_checkerboard(image, box):
    region = image.crop(box)
    colors = {c for _, c in region.getcolors(region.width * region.height) or []}
    return CHECKERBOARD <= colors


class WaylandDesktop:
    """One desktop from scripts/wayland-desktop."""

    def __init__(self):
        done = subprocess.run([str(SCRIPTS / "wayland-desktop"), "start"], capture_output=True, text=True, timeout=90)
        if done.returncode == CANNOT_RUN:
            raise unittest.SkipTest(f"sway cannot run here: {done.stderr.strip()}")
        if done.returncode != 0:
            raise RuntimeError(f"scripts/wayland-desktop start failed:\n{done.stderr}")
        self.values = dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)
        self.dir = Path(self.values["WAYLAND_DESKTOP"])
        run_as = self.values.get("RUN_AS", "")
        self.owner = tuple(int(v) for v in run_as.split(":")) if run_as else None
        self.pointer = None

    def stop(self):
        if self.pointer:
            self.pointer.close()
        subprocess.run([str(SCRIPTS / "wayland-desktop"), "stop", str(self.dir)], timeout=60, check=False)

    def own(self, path):
        """Hands a folder of ours to the desktop's user."""
        if self.owner:
            os.chown(path, *self.owner)

    def command(self, *args, env=None):
        """The command line that runs a program on the desktop, with extra NAME=VALUE settings."""
        return [str(SCRIPTS / "wayland-desktop"), "run", str(self.dir),
                *(f"{k}={v}" for k, v in (env or {}).items()), *map(str, args)]

    def run(self, *args, env=None, check=True, timeout=20):
        done = subprocess.run(self.command(*args, env=env), capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(map(str, args))} failed ({done.returncode}): {done.stderr}")
        return done.stdout

    def shot(self):
        """The output as the compositor shows it."""
        data = subprocess.run(self.command("grim", "-t", "ppm", "-"), capture_output=True, timeout=20,
                              check=True).stdout
        return Image.open(io.BytesIO(data)).convert("RGB")

    def mouse(self):
        """The seat's pointer, added once for the desktop's whole life (see wayland_pointer.py)."""
        if not self.pointer:
            self.pointer = VirtualPointer(SCREEN, wayland_display=self.values["WAYLAND_DISPLAY"],
                                          runtime_dir=self.values["XDG_RUNTIME_DIR"])
            # XWayland takes the new pointer device in its own time; until then it misses the
            # first entry into its windows.
            self.park()
            time.sleep(0.3)
        return self.pointer

    def park(self):
        """Moves the pointer to the bottom-right corner: the compositor draws the cursor into its
        pictures (the screenshots too), and there it shows one pixel."""
        self.mouse().move(SCREEN[0] - 1, SCREEN[1] - 1)

    def wait_for_picture(self, predicate, timeout=5):
        last = None

        def check():
            nonlocal last
            last = self.shot()
            return predicate(last)

        return bool(wait_until(check, timeout, interval=0.1)), last


class Program:
    """Inkvale on the desktop, with its own HOME and XDG folders; the session's runtime folder."""

    def __init__(self, desktop, home, preferences):
        self.desktop = desktop
        self.home = Path(home)
        data = self.home / ".local" / "share" / "Inkvale"
        data.mkdir(parents=True)
        (data / "preferences.json").write_text(json.dumps({f"inkvale.{k}": v for k, v in preferences.items()}))
        for path in [self.home, *self.home.rglob("*")]:
            desktop.own(path)
        self.log_path = self.home / "inkvale.log"
        self.env = {"HOME": self.home, "XDG_DATA_HOME": self.home / ".local" / "share",
                    "XDG_CONFIG_HOME": self.home / ".config", "XDG_CACHE_HOME": self.home / ".cache",
                    "XDG_STATE_HOME": self.home / ".local" / "state"}
        self.process = None

    def start(self, timeout=20):
        # The ports are fixed: another instance (of another test) must be gone.
        if not wait_until(lambda: not any(port_is_listening(p) for p in (BRIDGE_PORT, FOCUS_PORT)), 10):
            raise AssertionError(f"port {BRIDGE_PORT} or {FOCUS_PORT} is taken by another program; stop it first")
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(self.desktop.command(BIN, env=self.env), stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log)
        up = wait_until(lambda: self.process.poll() is not None or "Overlay shown" in self.log(), timeout)
        if self.process.poll() is not None or not up:
            raise AssertionError(f"Inkvale did not come up (exit code {self.process.poll()})\n{self.log()}")
        self.shown_at = time.monotonic()
        return self

    def wait_until_unprimed(self):
        wait_out_priming(self.shown_at)

    def action(self, name):
        """inkvale --action NAME, handed to the running instance over the session bus."""
        self.assert_running()
        self.desktop.run(BIN, "--action", name, env=self.env)

    def assert_running(self):
        if self.process.poll() is not None:
            raise AssertionError(f"Inkvale ended with code {self.process.returncode}\n{self.log()}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def log(self):
        try:
            return self.log_path.read_text(errors="replace")
        except FileNotFoundError:
            return ""


class SwaySessionTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not BIN.exists():
            raise unittest.SkipTest(f"{BIN} is not built")
        cls.desktop = WaylandDesktop()
        cls.addClassCleanup(cls.desktop.stop)
        cls.work = Path(tempfile.mkdtemp(prefix="inkvale-wayland-e2e-"))
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        cls.desktop.own(cls.work)
        # A rule sway applies as the window maps: placed afterwards, it could still be tiled.
        x, y, width, height = WAYLAND_WINDOW
        cls.desktop.run("swaymsg", f'for_window [app_id="wev"] "floating enable, resize set {width} {height}, '
                                   f'move position {x} {y}"')
        wev = subprocess.Popen(cls.desktop.command("wev"), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        cls.addClassCleanup(lambda: (wev.kill(), wev.wait()))
        window_box = (x, y, x + width, y + height)

        def settled(image):
            outside = image.crop((x + width + 1, 0, SCREEN[0], SCREEN[1]))
            return shows_checkerboard(image, window_box) and outside.getcolors(1) == [(outside.width * outside.height,
                                                                                        BACKGROUND)]

        shown, cls.desktop_alone = cls.desktop.wait_for_picture(settled, timeout=10)
        if not shown:
            raise AssertionError(f"the Wayland window is not where it was put; see "
                                 f"{keep_picture(cls.desktop_alone, 'wayland-desktop')}")
        cls.desktop.mouse()

    def setUp(self):
        self.programs = []

    def start_inkvale(self, **preferences):
        home = Path(tempfile.mkdtemp(prefix="home-", dir=self.work))
        self.desktop.own(home)
        program = Program(self.desktop, home, {"auto_open_screenshot_preview": False, **preferences})
        self.programs.append(program)
        self.addCleanup(program.stop)
        return program.start()

    def run(self, result=None):
        if result is None:
            return super().run(result)
        before = len(result.failures) + len(result.errors)
        outcome = super().run(result)
        if len(result.failures) + len(result.errors) > before:
            for program in self.programs:
                print(f"\n----- Inkvale output ({program.log_path}) -----\n{program.log()}----- end -----")
        return outcome

    def draw_stroke(self, program, picture_name):
        program.action("tool_freehand")
        self.desktop.mouse().drag(STROKE)
        self.desktop.park()
        shown, image = self.desktop.wait_for_picture(stroke_shows)
        if not shown:
            self.fail(f"no stroke after --action tool_freehand and a drag; see {keep_picture(image, picture_name)}")
        return image

    def test_overlay_draws_over_a_wayland_window_and_clears(self):
        program = self.start_inkvale()
        # The toolbar stands over the Wayland window; everywhere else the overlay is see-through.
        shown, image = self.desktop.wait_for_picture(
            lambda i: differing_share(i.crop(TOOLBAR), self.desktop_alone.crop(TOOLBAR)) > 0.3)
        if not shown:
            self.fail(f"no toolbar over the Wayland window; see {keep_picture(image, 'wayland-toolbar')}")
        share = differing_share(image, self.desktop_alone, ignore=[TOOLBAR_AREA, CORNER])
        self.assertLess(share, 0.001, f"the overlay hides the desktop; see {keep_picture(image, 'wayland-overlay')}")

        drawn = self.draw_stroke(program, "wayland-stroke")
        (x0, y), _ = STROKE
        if red_columns(drawn, x0 + 20, WAYLAND_WINDOW[2] - 20, y) < 0.9:
            self.fail(f"the stroke leaves the Wayland window out; see {keep_picture(drawn, 'wayland-stroke-window')}")
        stray = differing_share(drawn, self.desktop_alone, ignore=[TOOLBAR_AREA, STROKE_BAND, RING, CORNER])
        if stray > 0.0002:
            self.fail(f"ink off the dragged path ({stray:.3%} of the screen); see "
                      f"{keep_picture(drawn, 'wayland-stray')}")

        program.action("clear")
        gone, image = self.desktop.wait_for_picture(
            lambda i: differing_share(i, self.desktop_alone, ignore=[TOOLBAR_AREA, RING, CORNER]) < 0.001)
        if not gone:
            self.fail(f"the stroke stayed after --action clear; see {keep_picture(image, 'wayland-clear')}")
        program.assert_running()

    def test_portal_screenshots_hold_the_screen_with_the_wayland_window(self):
        folder = Path(tempfile.mkdtemp(prefix="shots-", dir=self.work))
        self.desktop.own(folder)
        program = self.start_inkvale(screenshot_output_mode="folder", screenshot_path=str(folder))
        self.draw_stroke(program, "wayland-shots-stroke")
        screen = self.desktop.shot()

        def new_picture(seen):
            found = wait_until(lambda: [p for p in folder.glob("Inkvale Screenshot *.png") if p not in seen], 15)
            self.assertTrue(found, f"no screenshot appeared in {folder}\n{program.log()}")
            time.sleep(0.3)  # written in one go, but give the file system a moment
            return found[0], Image.open(found[0]).convert("RGB")

        program.action("screenshot_full")
        full_path, full = new_picture(set())
        self.assertEqual(full.size, SCREEN)
        self.assertTrue(shows_checkerboard(full, WAYLAND_WINDOW), "the Wayland window is missing")
        self.assertTrue(stroke_shows(full), "the drawing is missing")
        share = differing_share(full, screen, ignore=[RING])
        if share > 0.002:
            keep_picture(full, "wayland-shot-full")
            keep_picture(screen, "wayland-shot-full-screen")
            self.fail(f"{share:.2%} of the full screenshot differs from the screen")
        self.assertFalse(PORTAL_FILE.exists(), f"the portal's picture {PORTAL_FILE} was left behind")

        program.action("screenshot_region")
        time.sleep(0.5)  # the selection layer comes up
        self.desktop.mouse().drag([REGION[:2], REGION[2:]])
        self.desktop.park()
        _, region = new_picture({full_path})
        self.assertEqual(region.size, (REGION[2] - REGION[0], REGION[3] - REGION[1]))
        expected = screen.crop(REGION)
        share = differing_share(region, expected)
        if share > 0.002:
            keep_picture(region, "wayland-shot-region")
            keep_picture(expected, "wayland-shot-region-expected")
            self.fail(f"{share:.2%} of the region differs from the screen (the selection layer in it?)")
        self.assertFalse(PORTAL_FILE.exists(), f"the portal's picture {PORTAL_FILE} was left behind")
        self.assertNotRegex(program.log(), "Screen capture|desktop portal refused")

    def test_a_copied_screenshot_reaches_wayland_programs(self):
        program = self.start_inkvale(screenshot_output_mode="clipboard")
        self.draw_stroke(program, "wayland-clipboard-stroke")
        program.action("screenshot_full")

        def wayland_png():
            done = subprocess.run(self.desktop.command("wl-paste", "--type", "image/png"), capture_output=True,
                                  timeout=10)
            return done.stdout if done.returncode == 0 and done.stdout.startswith(b"\x89PNG") else None

        data = wait_until(wayland_png, 15, interval=0.3)
        self.assertTrue(data, f"no PNG on the Wayland clipboard\n{program.log()}")
        picture = Image.open(io.BytesIO(data)).convert("RGB")
        self.assertEqual(picture.size, SCREEN)
        self.assertTrue(stroke_shows(picture), "the drawing is missing from the copied screenshot")
        self.assertNotIn("Failed to copy the screenshot", program.log())

    def test_magnifier_still_leaves_the_overlay_out(self):
        program = self.start_inkvale()
        self.draw_stroke(program, "wayland-still-stroke")
        # The magnifier's picture goes to the session's private runtime folder.
        runtime = Path(self.desktop.values["XDG_RUNTIME_DIR"])
        program.action("tool_magnifier")
        found = wait_until(lambda: sorted(runtime.glob("inkvale_*.png")), 10)
        self.assertTrue(found, f"the magnifier took no still\n{program.log()}")
        time.sleep(0.3)
        still = Image.open(found[0]).convert("RGB")
        self.assertEqual(still.size, SCREEN)
        # The desktop as it is without the overlay; the drawing may be composed into it, but
        # nothing else of the overlay (toolbar, lens) may be there. The cursor is parked.
        share = differing_share(still, self.desktop_alone, ignore=[STROKE_BAND, CORNER])
        if share > 0.001:
            toolbar = differing_share(still.crop(TOOLBAR), self.desktop_alone.crop(TOOLBAR)) > 0.1
            self.fail(f"{share:.2%} of the still differs from the desktop (the toolbar {'in' if toolbar else 'not in'} "
                      f"it); see {keep_picture(still, 'wayland-still')}")

    def test_with_the_cursor_tool_a_click_reaches_an_x11_window_beneath(self):
        program = self.start_inkvale()
        program.action("tool_cursor")
        before = set(self.x11_windows("^xmessage$"))
        # sway tiles it: under the floating Wayland window and the overlay, its button at the
        # bottom left.
        xmessage = subprocess.Popen(self.desktop.command("xmessage", "-buttons", "ok:0", "click me"),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (xmessage.kill(), xmessage.wait()))
        windows = wait_until(lambda: [w for w in self.x11_windows("^xmessage$") if w not in before], 10)
        self.assertTrue(windows, "the xmessage window did not appear")
        button = wait_until(lambda: self.button_center(windows[0]), 5)
        self.assertTrue(button, "the xmessage button did not appear")
        time.sleep(0.3)  # the window manager places it
        button = self.button_center(windows[0])
        program.wait_until_unprimed()
        self.desktop.mouse().click(*button)
        ended = wait_until(lambda: xmessage.poll() is not None, 5)
        self.assertTrue(ended, f"the click at {button} did not reach the X11 window beneath the overlay")
        self.assertEqual(xmessage.returncode, 0)
        # Native Wayland windows beneath get no click (XWayland hands the compositor no input
        # region): the log says so once, with the way back to them.
        self.assertEqual(program.log().count("clicks outside the toolbar reach X11 windows beneath the overlay "
                                             "but not Wayland windows"), 1, program.log())
        program.assert_running()

    def x11_windows(self, name_regex):
        out = self.desktop.run("xdotool", "search", "--onlyvisible", "--name", name_regex, check=False)
        return [int(w) for w in out.split()]

    def button_center(self, window):
        """The centre of xmessage's button: the smallest window in its tree, on the screen."""
        tree = self.desktop.run("xwininfo", "-tree", "-id", window, check=False)
        boxes = [tuple(map(int, m.groups())) for m in
                 re.finditer(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", tree)]
        if not boxes:
            return None
        width, height, x, y = min(boxes, key=lambda b: b[0] * b[1])
        return x + width // 2, y + height // 2


if __name__ == "__main__":
    unittest.main()
