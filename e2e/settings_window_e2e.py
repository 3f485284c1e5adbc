"""Where the settings window stands on the 1920 x 1080 test desktop, and how to open it and tell
that it shows."""

import json
import time

from inkvale_e2e import BACKGROUND, DesktopTestCase, bridge_session, receive_json

WINDOW = (600, 250, 1320, 830)  # 720 x 580, centred on the 1920 x 1080 screen
TITLE_BAR = 40
TAB_LIST = 180
LIGHT_BACKGROUND = (0xFF, 0xFF, 0xFF)


def open_settings():
    """The extension's openSettings; answers the pong that follows it."""
    async def script(ws):
        await receive_json(ws)  # the greeting
        await ws.send(json.dumps({"type": "openSettings"}))
        await ws.send(json.dumps({"type": "ping"}))
        return await receive_json(ws)

    return bridge_session(script)


def near(pixel, color, tolerance=6):
    return all(abs(pixel[i] - color[i]) <= tolerance for i in range(3))


def settings_shown(image):
    """The window's title bar is white and the screen just outside its corners is the desktop."""
    left, top, right, bottom = WINDOW
    inside = [(left + 300, top + 10), (right - 100, top + 20), ((left + right) // 2, top + TITLE_BAR // 2 - 8)]
    outside = [(left - 6, top + 100), (right + 6, top + 100), (left + 100, top - 6), (left + 100, bottom + 6)]
    return (all(near(image.getpixel(p), LIGHT_BACKGROUND) for p in inside) and
            all(near(image.getpixel(p), BACKGROUND, 24) for p in outside))


def tab_entry(index):
    """The middle of a tab entry in the list on the left."""
    return WINDOW[0] + TAB_LIST // 2, WINDOW[1] + 1 + TITLE_BAR + 1 + 8 + index * 38 + 18


class SettingsWindowTestCase(DesktopTestCase):
    """A desktop test that clicks in the settings window as a hand would: the pointer arrives,
    rests, then clicks."""

    def click(self, point, program):
        program.wait_until_unprimed()
        self.desktop.move_pointer_by_hand(point[0] + 5, point[1] + 5)
        time.sleep(0.2)
        self.desktop.move_pointer_by_hand(*point)
        time.sleep(0.3)
        self.desktop.xdotool("click", "1")
        time.sleep(0.3)
