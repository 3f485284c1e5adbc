"""The settings window on a real X desktop: opened by the browser extension it shows centred on the
screen, choosing the dark theme in it repaints the toolbar dark and lasts across a restart, and
closing it gives clicks back to the windows beneath."""

import subprocess
import time
import unittest

from settings_window_e2e import SettingsWindowTestCase, TAB_LIST, TITLE_BAR, WINDOW, near, open_settings, settings_shown, tab_entry
from inkvale_e2e import keep_picture, wait_for_picture

DARK_TOOLBAR = (0x2D, 0x2D, 0x2D)


class SettingsTest(SettingsWindowTestCase):

    def open_and_wait(self, name):
        self.assertEqual(open_settings(), {"type": "pong"})
        shown, image = wait_for_picture(self.desktop, settings_shown, timeout=5)
        self.assertTrue(shown, f"no settings window at {WINDOW}; see {keep_picture(image, name)}")
        return image

    def test_the_extension_opens_the_settings_centred(self):
        self.new_inkvale().start()
        image = self.open_and_wait("settings-not-centred")
        keep_picture(image.crop(WINDOW), "settings-general")

    def test_the_dark_theme_repaints_the_toolbar_and_lasts_across_a_restart(self):
        home = self.work / "dark-theme-home"
        program = self.new_inkvale(home=home).start()
        self.open_and_wait("settings-before-dark")
        self.click(tab_entry(1), program)  # Appearance
        # The theme's three options share the content's width; "Dark" is the middle one.
        content_left = WINDOW[0] + TAB_LIST + 20 + 14
        content_width = WINDOW[2] - WINDOW[0] - TAB_LIST - 40 - 28
        dark = (content_left + content_width // 2, WINDOW[1] + 42 + 16 + 18 + 10 + 12 + 34 + 8 + 20)
        self.click(dark, program)

        def toolbar_dark(image):
            return near(image.getpixel((43, 300)), DARK_TOOLBAR, 20)

        shown, image = wait_for_picture(self.desktop, toolbar_dark, timeout=5)
        keep_picture(image.crop((0, 0, 1400, 900)), "settings-dark")
        self.assertTrue(shown, f"the toolbar is not dark; see {keep_picture(image, 'toolbar-not-dark')}")
        self.assertEqual(program.terminate(), 0)

        self.new_inkvale(home=home).start()
        shown, image = wait_for_picture(self.desktop, toolbar_dark, timeout=5)
        self.assertTrue(shown, f"dark is forgotten after a restart; see {keep_picture(image, 'dark-forgotten')}")

    def test_closing_the_settings_gives_clicks_back_to_the_windows_beneath(self):
        beneath = self.xmessage("beneath the settings")
        program = self.new_inkvale().start()
        self.open_and_wait("settings-over-xmessage")
        x, y = beneath.button_center()
        self.assertTrue(WINDOW[0] < x < WINDOW[2] and WINDOW[1] < y < WINDOW[3], "the button lies under the window")
        close = (WINDOW[2] - 8 - 14, WINDOW[1] + 1 + TITLE_BAR // 2)
        self.click(close, program)
        shown, image = wait_for_picture(self.desktop, lambda i: not settings_shown(i), timeout=3)
        self.assertTrue(shown, f"the window is still there; see {keep_picture(image, 'settings-not-closed')}")
        self.desktop.move_pointer_by_hand(x + 20, y)
        time.sleep(0.2)
        self.desktop.move_pointer_by_hand(x, y)
        time.sleep(0.3)
        self.desktop.xdotool("click", "1")
        try:
            self.assertEqual(beneath.process.wait(3), 0)
        except subprocess.TimeoutExpired:
            self.fail(f"the click at ({x}, {y}) did not reach the window beneath; "
                      f"see {keep_picture(self.desktop.shot(), 'settings-click-swallowed')}")

    def test_pictures_of_every_tab(self):
        for theme in ("light", "dark"):
            program = self.new_inkvale(home=self.work / f"tabs-{theme}", preferences={"theme_mode": theme}).start()
            self.assertEqual(open_settings(), {"type": "pong"})
            time.sleep(0.5)
            for index in range(10):
                self.click(tab_entry(index), program)
                time.sleep(0.2)
                print(keep_picture(self.desktop.shot().crop(WINDOW), f"settings-{theme}-tab{index}"))
            self.assertEqual(program.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
