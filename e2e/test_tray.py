"""The tray icon on a real X desktop with a tray host (trayer): its menu hides and shows the
overlay, a left click brings a hidden overlay back, and "Quit" saves the drawing and ends."""

import time
import unittest

from inkvale_e2e import (PRIMING_S, DesktopTestCase, choose_tool, keep_picture, saved_strokes, stroke_shows,
                         wait_for_picture, wait_until)

# The menu's items from the top; the keyboard walks them once the menu is open.
HIDE_OR_SHOW = 4
QUIT = 6


class TrayTest(DesktopTestCase):
    tray = True

    def tray_icon(self):
        """The icon's window: it shares the overlay's class and carries XEmbed information."""
        def find():
            for window in self.desktop.xdotool("search", "--class", "Inkvale", check=False).split():
                if "_XEMBED_INFO(" not in self.desktop.run("xprop", "-id", window, "_XEMBED_INFO", check=False):
                    continue
                # Qt gives its other windows the property too; the icon is the one embedded in the
                # tray, a child of the host's window rather than of the root.
                if self.desktop.top_level(int(window)) != int(window):
                    return window
            return None

        self.assertTrue(wait_until(find, 10), "no tray icon docked in the tray host")
        # Its place in the tray is settled a moment after it docks.
        time.sleep(1.5)
        return find()

    def click_icon(self, icon, button):
        self.desktop.xdotool("mousemove", "--window", icon, 11, 13, "sleep", "0.1", "click", button)

    def choose_from_menu(self, icon, item):
        self.click_icon(icon, 3)
        time.sleep(0.5)

        self.desktop.xdotool("key", *(["Down"] * item), "sleep", "0.1", "key", "Return")

    def overlay_mapped(self, inkvale):
        info = self.desktop.run("xwininfo", "-id", str(inkvale.window), check=False)
        return "IsViewable" in info

    def test_menu_hides_and_shows_the_overlay_and_quit_saves(self):
        inkvale = self.new_inkvale(preferences={"remember_content_after_exit": True}).start()
        icon = self.tray_icon()

        self.draw_stroke("tray-no-stroke")
        # With the cursor tool the overlay lets the clicks on the tray through, once the moment
        # after the stroke's press (which took every click) is over: it lies above every panel.
        choose_tool("cursor")
        time.sleep(PRIMING_S)

        self.choose_from_menu(icon, HIDE_OR_SHOW)
        self.assertTrue(wait_until(lambda: not self.overlay_mapped(inkvale), 5), "Hide Toolbar did not hide")
        hidden, image = wait_for_picture(self.desktop, lambda image: not stroke_shows(image))
        if not hidden:
            self.fail(f"the drawing still shows; see {keep_picture(image, 'tray-hidden')}")

        self.click_icon(icon, 1)  # a left click brings it back
        self.assertTrue(wait_until(lambda: self.overlay_mapped(inkvale), 5), "a left click did not show it")
        shown, image = wait_for_picture(self.desktop, stroke_shows)
        if not shown:
            self.fail(f"the drawing does not show again; see {keep_picture(image, 'tray-shown')}")
        self.assertEqual(self.desktop.geometry(inkvale.window)[:2], (0, 0))

        # Hidden and shown again from the menu.
        time.sleep(PRIMING_S)  # shown again, the overlay takes every click for a moment
        self.choose_from_menu(icon, HIDE_OR_SHOW)
        self.assertTrue(wait_until(lambda: not self.overlay_mapped(inkvale), 5))
        self.choose_from_menu(icon, HIDE_OR_SHOW)
        self.assertTrue(wait_until(lambda: self.overlay_mapped(inkvale), 5), "Show Toolbar did not show")

        time.sleep(PRIMING_S)
        self.choose_from_menu(icon, QUIT)
        self.assertEqual(inkvale.wait_exit(10), 0, "Quit should end the program with 0")
        self.assertEqual(len(saved_strokes(inkvale) or []), 1, "Quit should save the drawing")


if __name__ == "__main__":
    unittest.main()
