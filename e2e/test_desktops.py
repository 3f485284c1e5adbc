"""The same checks on the desktops people present from: a window manager and a compositor (or
none), with a panel that reserves its strip at the top. Which one comes from INKVALE_E2E_WM
(openbox, xfwm4, kwin, mutter, i3); each is a test of its own in CTest. The overlay must show
the desktop through it (no black screen, also without a compositor), stay above a focused
fullscreen window, let a click through to a window beneath, draw a stroke under the pointer and
take a region screenshot that holds exactly the screen, and leave a screen locker above it with
the pointer to itself."""

import json
import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image, ImageChops

from inkvale_e2e import (SCREEN, DesktopTestCase, choose_tool, keep_picture, wait_for_picture,
                         wait_until)

REGION_KEY = "F7"


def differing_share(a, b, box):
    """Share of the pixels within box that differ between two pictures."""
    diff = ImageChops.difference(a.crop(box).convert("RGB"), b.crop(box).convert("RGB")).convert("L")
    diff = diff.point(lambda v: 255 if v > 8 else 0)
    return diff.histogram()[255] / (diff.width * diff.height)


class DesktopMatrixTest(DesktopTestCase):
    wm = os.environ.get("INKVALE_E2E_WM", "openbox")
    panel = True

    def test_the_overlay_holds_on_this_desktop(self):
        folder = Path(tempfile.mkdtemp(prefix="shots-", dir=self.work))
        slides = self.xmessage("the slides", at=(900, 600))
        time.sleep(1)
        before = self.desktop.shot()
        inkvale = self.new_inkvale(preferences={
            "screenshot_output_mode": "folder", "screenshot_path": str(folder),
            "auto_open_screenshot_preview": False,
            "shortcuts": json.dumps([{"action": "screenshot_region", "keyCombo": REGION_KEY}])}).start()
        self.assertEqual(self.desktop.geometry(inkvale.window), (0, 0, *SCREEN), "not edge to edge")

        # The desktop shows through everywhere but the toolbar: no black screen.
        away = (150, 0, SCREEN[0], SCREEN[1])
        shown, image = wait_for_picture(self.desktop, lambda i: differing_share(i, before, away) < 0.002, timeout=5)
        if not shown:
            self.fail(f"{differing_share(image, before, away):.1%} of the screen changed under the overlay; see "
                      f"{keep_picture(image, self.wm + '-not-transparent')} and {keep_picture(before, self.wm + '-before')}")

        # A click with the cursor tool reaches the window beneath.
        inkvale.wait_until_unprimed()
        x, y = slides.button_center()
        self.desktop.move_pointer_by_hand(x, y)
        time.sleep(0.2)
        self.desktop.xdotool("click", "1")
        try:
            self.assertEqual(slides.process.wait(3), 0)
        except subprocess.TimeoutExpired:
            self.fail("a click with the cursor tool did not reach the window beneath")

        # A fullscreen window that takes the focus stays below the overlay.
        fullscreen = self.xmessage("a presentation")
        if self.wm == "i3":  # i3 takes its own word for it
            self.desktop.run("i3-msg", f"[id={fullscreen.window}] focus, fullscreen enable")
        else:
            self.desktop.run("wmctrl", "-i", "-r", hex(fullscreen.window), "-b", "add,fullscreen")
            self.desktop.xdotool("windowactivate", "--sync", fullscreen.window, check=False)
        # Within its own border (i3 keeps xmessage's pixel of border inside the screen).
        self.assertTrue(wait_until(lambda: all(abs(a - b) <= 2 for a, b in
                                               zip(self.desktop.geometry(fullscreen.window)[2:], SCREEN)), 5),
                        "the window did not go fullscreen")
        self.assertTrue(wait_until(lambda: self.desktop.is_above(inkvale.window, fullscreen.window), 3),
                        "a focused fullscreen window covers the overlay")

        # A stroke under the pointer, over the fullscreen window.
        self.draw_stroke(self.wm + "-no-stroke")
        screen = self.desktop.shot()

        # A region screenshot holds exactly what was dragged.
        self.desktop.xdotool("key", REGION_KEY)
        time.sleep(0.5)
        box = (650, 300, 1050, 550)
        self.desktop.drag([box[:2], box[2:]])
        found = wait_until(lambda: sorted(folder.glob("Inkvale Screenshot *.png")), 10)
        self.assertTrue(found, "no region screenshot appeared")
        time.sleep(0.3)
        shot = Image.open(found[0]).convert("RGB")
        self.assertEqual(shot.size, (box[2] - box[0], box[3] - box[1]))
        expected = screen.crop(box)
        share = differing_share(shot, expected, (0, 0, *shot.size))
        if share > 0.01:
            self.fail(f"{share:.2%} of the region differs from the screen; see {keep_picture(shot, self.wm + '-region')}"
                      f" and {keep_picture(expected, self.wm + '-region-expected')}")

        # A screen locker that comes while the pen is chosen stays on top and gets the pointer.
        self.assertEqual(choose_tool("freehand"), {"type": "pong"})
        time.sleep(0.5)
        locker = self.desktop.locker()
        self.addCleanup(locker.close)
        self.assertTrue(locker.grab_pointer(), "a screen locker could not grab the pointer")
        time.sleep(0.5)
        self.assertTrue(self.desktop.is_above(locker.window, inkvale.window), "the overlay went above a screen locker")


if __name__ == "__main__":
    unittest.main()
