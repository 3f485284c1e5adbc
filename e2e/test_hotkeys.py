"""Shortcuts and keys on a real X desktop: a shortcut acts while the overlay is in use and is not
grabbed otherwise, a combination another program holds is logged while the rest still work, and
holding Ctrl+Alt lets a click through while a drawing tool is chosen."""

import json
import os
import subprocess
import time
import unittest

from inkvale_e2e import (PRIMING_S, STROKE, DesktopTestCase, choose_tool, keep_picture, stroke_shows, wait_for_picture,
                         wait_until)

PROBE = os.environ.get("INKVALE_GRAB_PROBE")


class HotkeyTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        if not PROBE or not os.path.exists(PROBE):
            self.skipTest("x11_grab_probe is not built")

    def combination_is_free(self, combo):
        """Whether another program could grab the combination right now."""
        code = subprocess.run([PROBE, "try", combo], env=self.desktop.env(), timeout=10).returncode
        self.assertIn(code, (0, 1), f"x11_grab_probe failed on {combo}")
        return code == 0

    def hold_combination(self, combo):
        """Another program holding the combination until the test ends."""
        probe = subprocess.Popen([PROBE, "hold", combo], env=self.desktop.env(), stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (probe.terminate(), probe.wait(5), probe.stdout.close()))
        self.assertEqual(probe.stdout.readline().strip(), "held", f"could not hold {combo}")
        return probe

    def draw_with_the_pen(self, inkvale):
        self.draw_stroke("hotkeys-no-stroke")
        self.assertEqual(self.desktop.active_window(), inkvale.window, "the overlay should have the focus")

    def test_ctrl_z_undoes_the_last_stroke_while_drawing(self):
        inkvale = self.new_inkvale().start()
        self.draw_with_the_pen(inkvale)
        self.assertTrue(wait_until(lambda: not self.combination_is_free("Ctrl+Z"), 3),
                        "drawing with the focus should register the shortcuts")

        # Held down like a real key, the shortcut leaves the overlay focused and the others grabbed.
        self.desktop.xdotool("keydown", "ctrl+z", "sleep", "0.5")
        try:
            self.assertFalse(self.combination_is_free("Ctrl+Shift+Z"), "holding ctrl+z let the shortcuts go")
        finally:
            self.desktop.xdotool("keyup", "ctrl+z")
        gone, image = wait_for_picture(self.desktop, lambda image: not stroke_shows(image))
        if not gone:
            self.fail(f"ctrl+z did not undo the stroke; see {keep_picture(image, 'hotkeys-undo')}")

    def test_with_the_cursor_tool_away_from_the_toolbar_nothing_is_grabbed(self):
        inkvale = self.new_inkvale().start()
        inkvale.wait_until_unprimed()
        self.desktop.move_pointer_by_hand(1000, 600)
        for combo in ("Ctrl+Z", "Ctrl+Shift+Z", "m"):
            self.assertTrue(wait_until(lambda: self.combination_is_free(combo), 3), f"{combo} is grabbed")

        # On the toolbar the shortcuts are there for the toolbar's user once the overlay has the
        # keyboard: a press on it gives it (the cursor button, which changes nothing).
        self.desktop.move_pointer_by_hand(43, 62)
        time.sleep(0.2)
        self.assertTrue(wait_until(lambda: self.combination_is_free("m"), 1), "hovering alone takes no keys")
        self.desktop.xdotool("click", "1")
        self.assertTrue(wait_until(lambda: not self.combination_is_free("m"), 3),
                        "the pointer on the toolbar of the focused overlay should register the shortcuts")
        self.desktop.move_pointer_by_hand(1000, 600)
        self.assertTrue(wait_until(lambda: self.combination_is_free("m"), 3),
                        "leaving the toolbar should give the shortcuts back")

    def test_a_combination_held_by_another_program_is_logged_and_the_others_still_work(self):
        self.hold_combination("Ctrl+Z")
        shortcuts = [{"action": "undo", "keyCombo": "Ctrl+Z"}, {"action": "clear", "keyCombo": "F9"}]
        inkvale = self.new_inkvale(preferences={"shortcuts": json.dumps(shortcuts)}).start()
        self.draw_with_the_pen(inkvale)
        self.assertTrue(wait_until(lambda: "Failed to register shortcut for undo: " in inkvale.log(), 3),
                        "the refused grab should be logged")
        self.assertTrue(wait_until(lambda: not self.combination_is_free("F9"), 3))

        self.desktop.xdotool("key", "F9")
        gone, image = wait_for_picture(self.desktop, lambda image: not stroke_shows(image))
        if not gone:
            self.fail(f"F9 did not clear the drawing; see {keep_picture(image, 'hotkeys-clear')}")

    def test_holding_ctrl_alt_while_drawing_lets_a_click_through(self):
        message = self.xmessage("beneath the pen", at=(900, 600))
        inkvale = self.new_inkvale().start()
        choose_tool("freehand")
        inkvale.wait_until_unprimed()
        x, y = message.button_center()

        # The pen takes the click...
        self.desktop.xdotool("mousemove", x, y, "sleep", "0.1", "click", "1")
        with self.assertRaises(subprocess.TimeoutExpired, msg="the pen should take the click"):
            message.process.wait(1)
        # ...unless Ctrl+Alt is held.
        self.assertEqual(self.desktop.active_window(), inkvale.window, "the overlay should have the focus")
        self.desktop.xdotool("keydown", "ctrl+alt", "sleep", "0.3", "click", "1", "sleep", "0.2",
                             "keyup", "ctrl+alt")
        try:
            code = message.process.wait(3)
        except subprocess.TimeoutExpired:
            self.fail("with Ctrl+Alt held the click should reach the window beneath")
        self.assertEqual(code, 0)


class PresenterKeysTest(DesktopTestCase):
    """What a presenter does from the keyboard while the slides (here an xmessage) have the focus."""

    def focus(self, window):
        self.desktop.xdotool("windowactivate", "--sync", window)
        self.assertTrue(wait_until(lambda: self.desktop.active_window() == window, 3), "could not focus it")

    def test_the_toggle_picks_up_the_pen_while_another_program_has_the_focus_and_puts_it_down(self):
        slides = self.xmessage("the slides", at=(900, 600))
        inkvale = self.new_inkvale().start()
        inkvale.wait_until_unprimed()
        self.focus(slides.window)

        self.desktop.xdotool("key", "ctrl+alt+shift+d")
        self.desktop.drag(STROKE)
        shown, image = wait_for_picture(self.desktop, stroke_shows)
        if not shown:
            self.fail(f"the toggle did not pick up the pen; see {keep_picture(image, 'toggle-no-stroke')}")

        # Again: the cursor, and a click reaches the slides.
        self.focus(slides.window)
        self.desktop.xdotool("key", "ctrl+alt+shift+d")
        time.sleep(PRIMING_S)  # the overlay took every click for a moment after the drag focused it
        x, y = slides.button_center()
        self.desktop.xdotool("mousemove", x, y, "sleep", "0.2", "click", "1")
        try:
            self.assertEqual(slides.process.wait(3), 0)
        except subprocess.TimeoutExpired:
            self.fail("after the second toggle the click should reach the window beneath")

    def test_escape_leaves_the_pen_and_the_next_click_reaches_the_slides(self):
        slides = self.xmessage("the slides", at=(900, 600))
        inkvale = self.new_inkvale().start()
        self.draw_stroke("escape-no-stroke")
        self.assertEqual(self.desktop.active_window(), inkvale.window, "the overlay should have the focus")
        self.desktop.xdotool("key", "Escape")
        time.sleep(PRIMING_S)  # the overlay took every click for a moment after the drag focused it
        x, y = slides.button_center()
        self.desktop.xdotool("mousemove", x, y, "sleep", "0.2", "click", "1")
        try:
            self.assertEqual(slides.process.wait(3), 0)
        except subprocess.TimeoutExpired:
            self.fail("after Escape the click should reach the window beneath")
        self.assertTrue(stroke_shows(self.desktop.shot()), "Escape keeps the drawing")


if __name__ == "__main__":
    unittest.main()
