"""The overlay window on a real X desktop: it covers the screen, lets the desktop show through,
lets clicks through with the cursor tool, and shows what the pen draws."""

import os
import signal
import subprocess
import time
import unittest
from pathlib import Path

from PIL import ImageDraw

from inkvale_e2e import (AWAY_FROM_TOOLBAR, BACKGROUND, SCREEN, STROKE_BOXES, DesktopTestCase, choose_tool,
                         foreign_pixels, keep_picture, wait_for_picture, wait_until)


class OverlayWindowTest(DesktopTestCase):

    def test_window_covers_the_screen_above_the_others_and_the_desktop_shows_through(self):
        inkvale = self.new_inkvale().start()
        desktop = self.desktop

        self.assertEqual(desktop.geometry(inkvale.window), (0, 0, *SCREEN))
        self.assertIn("inkvale", desktop.run("xprop", "-id", str(inkvale.window), "WM_CLASS").lower())
        self.assertIn("_NET_WM_STATE_ABOVE", desktop.run("xprop", "-id", str(inkvale.window), "_NET_WM_STATE"))

        # A transparent overlay leaves the background's exact colour everywhere it draws nothing.
        def desktop_shows(image):
            return foreign_pixels(image, AWAY_FROM_TOOLBAR)[0] == 0

        shown, image = wait_for_picture(desktop, desktop_shows, timeout=3)
        if not shown:
            count, box = foreign_pixels(image, AWAY_FROM_TOOLBAR)
            path = keep_picture(image, "overlay-not-transparent")
            self.fail(f"{count} pixels in {box} are not the background {BACKGROUND}; see {path}")

    def test_a_click_with_the_cursor_tool_reaches_the_window_beneath(self):
        message = self.xmessage()
        inkvale = self.new_inkvale().start()
        self.assertTrue(self.desktop.is_above(inkvale.window, message.window),
                        "the overlay should be above the window it lets clicks through to")

        x, y = message.button_center()
        inkvale.wait_until_unprimed()
        self.desktop.xdotool("mousemove", x, y, "sleep", "0.1", "click", "1")
        try:
            code = message.process.wait(3)
        except subprocess.TimeoutExpired:
            self.fail(f"the click at ({x}, {y}) did not reach xmessage's button beneath the overlay")
        self.assertEqual(code, 0)
        self.assertIsNone(inkvale.process.poll(), "Inkvale ended")

    def test_with_the_cursor_tool_the_toolbar_area_takes_the_click_and_the_rest_lets_it_through(self):
        # Until the toolbar has measured itself, a 44 x 500 strip at (20, 20), grown by 5, is
        # the toolbar: the overlay must take clicks there and nowhere else.
        # The click lands on the toolbar's cursor button, which changes nothing: a button further
        # down (the whiteboard, a tool) would start drawing, and then the overlay takes every click.
        on_toolbar = self.xmessage("on the toolbar", at=(20, 10))
        beside = self.xmessage("beside it", at=(600, 200))
        inkvale = self.new_inkvale().start()
        inkvale.wait_until_unprimed()

        x, y = on_toolbar.button_center()
        self.assertLess(x, 69, "the button must lie inside the toolbar's strip")
        self.desktop.move_pointer_by_hand(x, y)
        time.sleep(0.3)  # a few polls
        self.desktop.xdotool("click", "1")
        time.sleep(0.5)
        self.assertIsNone(on_toolbar.process.poll(), "a click on the toolbar's area went through the overlay")

        # That click gave the overlay the focus, which takes every click for a moment.
        time.sleep(1.5)
        x, y = beside.button_center()
        self.desktop.move_pointer_by_hand(x, y)
        time.sleep(0.3)
        self.desktop.xdotool("click", "1")
        try:
            self.assertEqual(beside.process.wait(3), 0)
        except subprocess.TimeoutExpired:
            self.fail("a click away from the toolbar did not reach the window beneath")

    def test_the_toolbar_reached_while_drawing_is_found_once_the_cursor_tool_is_back(self):
        # While drawing the pointer is not watched; the poll must not trust where it last saw it.
        on_toolbar = self.xmessage("on the toolbar", at=(20, 200))
        inkvale = self.new_inkvale().start()
        self.assertEqual(choose_tool("freehand"), {"type": "pong"})
        inkvale.wait_until_unprimed()
        self.desktop.move_pointer_by_hand(1000, 600)
        time.sleep(0.3)
        x, y = on_toolbar.button_center()
        self.desktop.move_pointer_by_hand(x, y)
        time.sleep(0.3)

        self.assertEqual(choose_tool("cursor"), {"type": "pong"})
        time.sleep(0.3)  # a few polls, well within the 2 s after which the poll asks anyway
        self.desktop.xdotool("click", "1")
        time.sleep(0.5)
        self.assertIsNone(on_toolbar.process.poll(), "a click on the toolbar's area went through the overlay")

    def start_panel(self):
        """A tint2 panel along the top that reserves its strip, as desktops' panels do."""
        config = self.work / "tint2rc"
        config.write_text("panel_items = T\npanel_position = top center horizontal\npanel_size = 100% 30\n"
                          "strut_policy = follow_size\npanel_layer = top\n")
        panel = subprocess.Popen(["tint2", "-c", str(config)], env=self.desktop.env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (panel.terminate(), panel.wait(5)))
        self.assertTrue(wait_until(lambda: "_NET_WORKAREA" in self.desktop.run("xprop", "-root", "_NET_WORKAREA")
                                   and ", 30, " in self.desktop.run("xprop", "-root", "_NET_WORKAREA"), 10),
                        "the panel reserved no strip")

    def test_above_a_focused_fullscreen_window_and_edge_to_edge_under_a_panel(self):
        self.start_panel()
        slides = self.xmessage("the slides")
        inkvale = self.new_inkvale().start()
        self.assertEqual(self.desktop.geometry(inkvale.window), (0, 0, *SCREEN), "the panel's strut moved it")
        # The slides go fullscreen and take the focus, as a presentation does.
        self.desktop.run("wmctrl", "-i", "-r", hex(slides.window), "-b", "add,fullscreen")
        self.desktop.xdotool("windowactivate", "--sync", slides.window)
        self.assertTrue(wait_until(lambda: self.desktop.geometry(slides.window)[2:] == SCREEN, 5),
                        "the slides did not go fullscreen")
        self.assertTrue(wait_until(lambda: self.desktop.is_above(inkvale.window, slides.window), 2),
                        "the focused fullscreen window covers the overlay")
        self.assertEqual(self.desktop.active_window(), slides.window, "the overlay took the keyboard")
        self.draw_stroke("fullscreen-no-stroke")

    def test_the_pen_chosen_over_the_bridge_draws_a_stroke_on_screen(self):
        inkvale = self.new_inkvale().start()
        image = self.draw_stroke("pen-stroke-missing")
        # Only the stroke changed the picture: the rest of the overlay stays transparent.
        for left, top, right, bottom in STROKE_BOXES:
            ImageDraw.Draw(image).rectangle((left, top, right - 1, bottom - 1), fill=BACKGROUND)
        count, box = foreign_pixels(image, AWAY_FROM_TOOLBAR)
        self.assertEqual(count, 0, f"pixels outside the stroke changed in {box}")
        self.assertIsNone(inkvale.process.poll(), "Inkvale ended")



class CompositorTest(DesktopTestCase):
    """On a desktop of its own: the test takes its compositor away."""

    def stop_compositor(self):
        state = Path(f"/tmp/inkvale-desktop-{self.desktop.display.lstrip(':')}/pids")
        picom = next(int(line.split()[1]) for line in state.read_text().splitlines() if line.startswith("picom "))
        os.kill(picom, signal.SIGTERM)

    def start_compositor(self):
        again = subprocess.Popen(["picom", "--backend", "xrender", "--config", "/dev/null"], env=self.desktop.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (again.terminate(), again.wait(5)))

    def test_without_a_compositor_the_desktop_shows_and_only_what_is_drawn_covers_it(self):
        inkvale = self.new_inkvale().start()
        slides = self.xmessage("the slides", at=(900, 600))
        self.stop_compositor()
        gone = "The compositing manager went away: only what Inkvale draws covers the desktop"
        self.assertTrue(wait_until(lambda: gone in inkvale.log(), 5), inkvale.log())

        # Not a black screen: the background shows around the toolbar, and the toolbar shows.
        def desktop_shows(image):
            return foreign_pixels(image, AWAY_FROM_TOOLBAR)[0] < 400 * 250  # the slides' window only
        shown, image = wait_for_picture(self.desktop, desktop_shows, timeout=3)
        self.assertTrue(shown, f"the overlay hides the desktop; see {keep_picture(image, 'no-compositor-black')}")
        self.assertNotEqual(image.getpixel((43, 62))[:3], (0, 0, 0), "the toolbar shows")
        # The pen draws on empty parts of the screen too, and the stroke shows over the desktop.
        self.draw_stroke("no-compositor-stroke")
        # Back to the cursor: a click reaches the window beneath.
        self.assertEqual(choose_tool("cursor"), {"type": "pong"})
        time.sleep(1.5)
        x, y = slides.button_center()
        self.desktop.move_pointer_by_hand(x, y)
        time.sleep(0.2)
        self.desktop.xdotool("click", "1")
        try:
            self.assertEqual(slides.process.wait(3), 0)
        except subprocess.TimeoutExpired:
            self.fail("without a compositor a click with the cursor tool did not reach the window beneath")

        self.start_compositor()
        self.assertTrue(wait_until(lambda: "A compositing manager runs again" in inkvale.log(), 5), inkvale.log())

if __name__ == "__main__":
    unittest.main()
