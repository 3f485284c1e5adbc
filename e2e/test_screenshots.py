"""Screenshots on a real X desktop: a full screenshot into a folder shows the screen as it is,
drawing included; a region screenshot holds exactly the dragged rectangle; a clipboard
screenshot leaves a PNG on the clipboard."""

import io
import json
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

from inkvale_e2e import (BACKGROUND, SCREEN, STROKE_BOXES, DesktopTestCase, XMessage, choose_tool, differing_share,
                         keep_picture, stroke_shows, wait_until)

FULL_KEY = "F8"
TOOLBAR_SPOT = (20, 20, 60, 400)  # inside the upright toolbar
REGION_KEY = "F7"
SHORTCUTS = json.dumps([{"action": "screenshot_full", "keyCombo": FULL_KEY},
                        {"action": "screenshot_region", "keyCombo": REGION_KEY}])


def stands_out(image, box):
    """Whether box holds pixels far from the background (a menu; not the toolbar's soft shadow)."""
    region = image.crop(box)
    return any(max(abs(a - b) for a, b in zip(c, BACKGROUND)) > 24
               for _, c in region.getcolors(region.width * region.height))


class ScreenshotTest(DesktopTestCase):

    def start_with(self, mode, folder=None):
        preferences = {"screenshot_output_mode": mode, "shortcuts": SHORTCUTS,
                       "auto_open_screenshot_preview": False}
        if folder:
            preferences["screenshot_path"] = str(folder)
        inkvale = self.new_inkvale(preferences=preferences).start()
        # Drawing with the focus puts the shortcuts in force, and leaves something to see.
        before = self.draw_stroke("screenshots-no-stroke")
        return inkvale, before

    def new_folder(self):
        folder = Path(tempfile.mkdtemp(prefix="shots-", dir=self.work))
        return folder

    def wait_for_png(self, folder, timeout=10):
        found = wait_until(lambda: sorted(folder.glob("Inkvale Screenshot *.png")), timeout)
        self.assertTrue(found, f"no screenshot appeared in {folder}")
        time.sleep(0.3)  # written in one go, but give the file system a moment
        return Image.open(found[0]).convert("RGB")

    def test_full_screenshot_into_a_folder_shows_the_screen_with_the_drawing(self):
        folder = self.new_folder()
        inkvale, before = self.start_with("folder", folder)
        self.desktop.xdotool("key", FULL_KEY)
        shot = self.wait_for_png(folder)
        self.assertEqual(shot.size, SCREEN)
        self.assertTrue(stroke_shows(shot), f"the drawing is missing; see {keep_picture(shot, 'screenshots-full')}")
        # The ring that follows the pointer may have moved on; the rest is the screen as it was.
        share = differing_share(shot, before, ignore=STROKE_BOXES[1:])
        if share > 0.002:
            keep_picture(shot, "screenshots-full")
            keep_picture(before, "screenshots-full-screen")
            self.fail(f"{share:.2%} of the screenshot differs from the screen\n{inkvale.log()}")
        self.assertTrue(wait_until(lambda: "Screenshot failed" not in inkvale.log(), 1))

    def test_toolbar_button_screenshot_leaves_the_buttons_menu_out(self):
        folder = self.new_folder()
        inkvale, _ = self.start_with("folder", folder)
        camera = (42, 452)  # the screenshot group's button in the upright toolbar
        menu_area = (72, 420, 300, 520)  # where its menu opens beside it
        self.desktop.move_pointer_by_hand(*camera)
        shown = wait_until(lambda: stands_out(self.desktop.shot(), menu_area), 3)
        self.assertTrue(shown, "hovering the button should open its menu")
        self.desktop.xdotool("click", 1)
        shot = self.wait_for_png(folder)
        self.assertFalse(stands_out(shot, menu_area),
                         f"the menu is in the screenshot; see {keep_picture(shot, 'screenshots-menu')}")

    def test_region_screenshot_holds_exactly_the_dragged_rectangle(self):
        folder = self.new_folder()
        inkvale, before = self.start_with("folder", folder)
        self.desktop.xdotool("key", REGION_KEY)
        time.sleep(0.5)  # the selection layer comes up
        box = (650, 300, 1050, 550)  # across the stroke
        self.desktop.drag([box[:2], box[2:]])
        shot = self.wait_for_png(folder)
        self.assertEqual(shot.size, (box[2] - box[0], box[3] - box[1]))
        expected = before.crop(box)
        share = differing_share(shot, expected)
        if share > 0.002:
            keep_picture(shot, "screenshots-region")
            keep_picture(expected, "screenshots-region-expected")
            self.fail(f"{share:.2%} of the region differs from the screen (dimmed?)\n{inkvale.log()}")

    def test_clipboard_screenshot_leaves_a_png_on_the_clipboard(self):
        inkvale, _ = self.start_with("clipboard")
        self.desktop.xdotool("key", FULL_KEY)

        def clipboard_png():
            done = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"],
                                  capture_output=True, env=self.desktop.env(), timeout=5)
            return done.stdout if done.returncode == 0 and done.stdout.startswith(b"\x89PNG") else None

        data = wait_until(clipboard_png, 10, interval=0.2)
        self.assertTrue(data, f"no PNG on the clipboard\n{inkvale.log()}")
        image = Image.open(io.BytesIO(data))
        self.assertEqual(image.size, SCREEN)
        self.assertTrue(stroke_shows(image.convert("RGB")))

    def test_desktop_still_leaves_the_overlay_out(self):
        tmp = self.new_folder()
        inkvale = self.new_inkvale()
        # The picture goes to the private runtime folder (a fresh one, made owner-only by mkdtemp).
        inkvale.env_changes = {"TMPDIR": str(tmp), "XDG_RUNTIME_DIR": str(tmp)}
        inkvale.start()
        self.draw_stroke("screenshots-still-no-stroke")
        # A window of another program beneath the overlay belongs in the still.
        beneath = XMessage(self.desktop, "beneath", at=(1200, 600))
        self.addCleanup(beneath.stop)
        time.sleep(0.3)
        self.desktop.xdotool("mousemove", 900, 700)
        self.assertEqual(choose_tool("magnifier"), {"type": "pong"})
        # With a compositor the still is composed from the other windows' pictures: the
        # toolbar stays on screen all the while.
        looks = []

        def still_written():
            looks.append(self.desktop.shot_of(TOOLBAR_SPOT))
            return sorted(tmp.glob("inkvale_overlay_*.png"))

        found = wait_until(still_written, 10, interval=0.005)
        self.assertTrue(found, f"the magnifier took no still\n{inkvale.log()}")
        blank = sum(1 for look in looks if look.getcolors() == [(look.width * look.height, BACKGROUND)])
        self.assertEqual(blank, 0, f"the toolbar left the screen in {blank} of {len(looks)} looks")
        time.sleep(0.3)
        still = Image.open(found[0]).convert("RGB")
        self.assertEqual(still.size, SCREEN)
        # The magnifier draws the annotations in itself; the toolbar must not be there.
        toolbar = still.crop((20, 20, 60, 400))
        self.assertEqual(toolbar.getcolors(), [(toolbar.width * toolbar.height, BACKGROUND)],
                         f"the toolbar is in the still; see {keep_picture(still, 'screenshots-still')}")
        x, y, width, height = self.desktop.geometry(beneath.window)
        window = still.crop((x + 5, y + 5, x + width - 5, y + height - 5))
        self.assertGreater(len(window.getcolors(width * height) or []), 1,
                           f"the window beneath is not in the still; see {keep_picture(still, 'screenshots-still')}")
        self.assertNotIn("The overlay still showed on screen", inkvale.log())


if __name__ == "__main__":
    unittest.main()
