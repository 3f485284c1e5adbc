"""The Shortcuts tab on a real X desktop: a combination recorded for "Clear All" in the settings
window clears the drawing when pressed, and a combination another program holds is recorded all
the same and shown as taken on its row."""

import os
import subprocess
import time
import unittest

from settings_window_e2e import SettingsWindowTestCase, TAB_LIST, TITLE_BAR, WINDOW, near, open_settings, settings_shown, tab_entry
from inkvale_e2e import choose_tool, keep_picture, stroke_shows, wait_for_picture, wait_until

PROBE = os.environ.get("INKVALE_GRAB_PROBE")
SHORTCUTS_TAB = 7
WHITE = (0xFF, 0xFF, 0xFF)


def is_white(pixel):
    return all(c >= 0xF8 for c in pixel[:3])


def tinted(pixel):
    """Accent (cyan) tint: blue well above red."""
    return pixel[2] - pixel[0] > 12


def grey(pixel):
    return abs(pixel[2] - pixel[0]) < 8 and not is_white(pixel)


class ShortcutList:
    """Where the chips of the Shortcuts tab are, found in a picture: the card's edges, then the
    runs of chip pixels down a line through the right end of every chip (those seen whole)."""

    def __init__(self, image):
        content_left = WINDOW[0] + 1 + TAB_LIST
        x = content_left + 20 + 250  # inside the card, right of the heading and the note
        self.top = next(y for y in range(WINDOW[1] + TITLE_BAR + 2, WINDOW[3]) if not is_white(image.getpixel((x, y))))
        self.bottom = next(y for y in range(WINDOW[3] - 14, self.top, -1) if not is_white(image.getpixel((x, y))))
        probe_y = self.top + 30
        self.right = next(x for x in range(WINDOW[2] - 3, x, -1) if not is_white(image.getpixel((x, probe_y))))
        self.chip_right = self.right - 8 - 16  # the thin scroll bar, then the row's padding
        line = self.chip_right - 4
        card = image.getpixel((line, self.top + 2))
        self.chips = []  # (top, bottom) of each chip seen whole, top to bottom
        run = None
        for y in range(self.top + 4, self.bottom - 3):
            inside = not near(image.getpixel((line, y)), card, 3)
            if inside and run is None:
                run = y
            elif not inside and run is not None:
                if y - run >= 20 and run > self.top + 4:
                    self.chips.append((run, y - 1))
                run = None

    def chip(self, image):
        """Clear All's chip: the one after the last chip in the accent colour, which is Redo's
        (it has a combination from the start, and the actions after it have none)."""
        tinted_chips = [i for i, (top, bottom) in enumerate(self.chips)
                        if tinted(image.getpixel((self.chip_right - 4, (top + bottom) // 2)))]
        if not tinted_chips or tinted_chips[-1] + 1 >= len(self.chips):
            return None
        return self.chips[tinted_chips[-1] + 1]

    def chip_center(self, chip):
        return self.chip_right - 30, (chip[0] + chip[1]) // 2

    def chip_fill_point(self, chip):
        """A point of the chip's fill right of its text."""
        return self.chip_right - 4, (chip[0] + chip[1]) // 2


@unittest.skipUnless(PROBE and os.path.exists(PROBE), "x11_grab_probe is not built")
class ShortcutsTabTest(SettingsWindowTestCase):

    def combination_is_free(self, combo):
        code = subprocess.run([PROBE, "try", combo], env=self.desktop.env(), timeout=10).returncode
        self.assertIn(code, (0, 1), f"x11_grab_probe failed on {combo}")
        return code == 0

    def hold_combination(self, combo):
        probe = subprocess.Popen([PROBE, "hold", combo], env=self.desktop.env(), stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (probe.terminate(), probe.wait(5), probe.stdout.close()))
        self.assertEqual(probe.stdout.readline().strip(), "held", f"could not hold {combo}")

    def open_shortcuts(self, program, name):
        self.assertEqual(open_settings(), {"type": "pong"})
        shown, image = wait_for_picture(self.desktop, settings_shown, timeout=5)
        self.assertTrue(shown, f"no settings window; see {keep_picture(image, name + '-no-settings')}")
        self.click(tab_entry(SHORTCUTS_TAB), program)
        rows = ShortcutList(self.desktop.shot())
        # The wheel over the list takes it to its end, then a little back, so Redo's chip and the
        # one after it, Clear All's, are in sight.
        self.desktop.move_pointer_by_hand(rows.chip_right - 200, (rows.top + rows.bottom) // 2)
        time.sleep(0.2)
        self.desktop.xdotool("click", "--repeat", "30", "--delay", "20", "5")
        time.sleep(0.3)
        self.desktop.xdotool("click", "--repeat", "3", "--delay", "50", "4")
        # Away from the rows, so none shows its hover shade.
        self.desktop.move_pointer_by_hand(WINDOW[0] + TAB_LIST // 2, WINDOW[3] - 60)
        time.sleep(0.4)
        image = self.desktop.shot()
        rows = ShortcutList(image)
        keep_picture(image.crop(WINDOW), name + "-list")
        chip = rows.chip(image)
        self.assertTrue(chip, f"Redo's chip and the one after it are not in sight; see {keep_picture(image, name + '-rows')}")
        self.assertTrue(grey(image.getpixel(rows.chip_fill_point(chip))),
                        f"Clear All should have no combination yet; see {keep_picture(image, name + '-rows')}")
        return rows, chip

    def record(self, rows, chip, keys, program, name):
        self.click(rows.chip_center(chip), program)
        recording, image = wait_for_picture(self.desktop, lambda i: tinted(i.getpixel(rows.chip_fill_point(chip))), 2)
        self.assertTrue(recording, f"the chip did not start recording; see {keep_picture(image, name + '-click')}")
        self.desktop.xdotool("key", keys)
        time.sleep(0.5)

    def test_a_combination_recorded_for_clear_all_clears_the_drawing(self):
        program = self.new_inkvale().start()
        self.draw_stroke("shortcuts-no-stroke")
        rows, chip = self.open_shortcuts(program, "shortcuts-clear")
        self.record(rows, chip, "ctrl+shift+k", program, "shortcuts-clear")
        self.assertIn("Ctrl+Shift+K", (program.data_dir / "preferences.json").read_text(),
                      "the recorded combination should be stored")

        close = (WINDOW[2] - 8 - 14, WINDOW[1] + 1 + TITLE_BAR // 2)
        self.click(close, program)
        shown, image = wait_for_picture(self.desktop, lambda i: not settings_shown(i) and stroke_shows(i), timeout=3)
        self.assertTrue(shown, f"the settings should close over the drawing; see {keep_picture(image, 'shortcuts-closed')}")
        # Opening the settings chose the cursor; back to the pen, as the user would, and a stroke,
        # whose press gives the overlay the keyboard.
        self.assertEqual(choose_tool("freehand"), {"type": "pong"})
        self.desktop.drag([(700, 600), (1100, 600)])
        self.assertTrue(wait_until(lambda: not self.combination_is_free("Ctrl+Shift+K"), 3),
                        "drawing with the focus should register the new combination")
        self.desktop.xdotool("key", "ctrl+shift+k")
        gone, image = wait_for_picture(self.desktop, lambda i: not stroke_shows(i))
        self.assertTrue(gone, f"ctrl+shift+k did not clear the drawing; see {keep_picture(image, 'shortcuts-not-cleared')}")

    def test_a_combination_another_program_holds_is_shown_as_taken(self):
        self.hold_combination("F9")
        program = self.new_inkvale().start()
        rows, chip = self.open_shortcuts(program, "shortcuts-taken")
        self.record(rows, chip, "F9", program, "shortcuts-taken")

        def taken(image):
            x0, y0 = rows.chip_right - 60, chip[0] - 12
            return any(image.getpixel((x, y))[0] > 180 and image.getpixel((x, y))[1] < 100 and
                       image.getpixel((x, y))[2] < 100
                       for x in range(x0, rows.chip_right) for y in range(y0, y0 + 58))

        shown, image = wait_for_picture(self.desktop, taken, timeout=5)
        keep_picture(image.crop(WINDOW), "shortcuts-taken-row")
        self.assertTrue(shown, f"the row does not show F9 as taken; see {keep_picture(image, 'shortcuts-not-taken')}")
        self.assertIn("Failed to register shortcut for clear: F9 is already taken by another program", program.log())


if __name__ == "__main__":
    unittest.main()
