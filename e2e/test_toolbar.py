"""The floating toolbar on a real X desktop: where it stands on a fresh start, choosing a tool and
a colour with it, dragging and collapsing it by its handle, and clicks beside it reaching the
window beneath."""

import subprocess
import time
import unittest

from PIL import ImageChops

from inkvale_e2e import (BACKGROUND, STROKE, DesktopTestCase, keep_picture, red_columns, wait_for_picture)

# Upright toolbar (the default): the frame's border, then the handle, then the items.
BORDER = 1
HANDLE = 40
BUTTON = 34  # along the toolbar, a compact button with its margin
DIVIDER = 5
THICKNESS = 46  # across, with the border
START = (20, 20)
QUICK_BLUE = (0x1F, 0x4E, 0xD8)  # the first quick colour


def handle_center(at=START):
    return at[0] + BORDER + 22, at[1] + BORDER + HANDLE // 2


def draw_group_center(at=START):
    # cursor, divider, draw group
    return at[0] + THICKNESS // 2, at[1] + BORDER + HANDLE + BUTTON + DIVIDER + BUTTON // 2


def frame_box(image, search=(0, 0, 1920, 1080)):
    """The bounding box of the light toolbar's bright inside within `search`, or None."""
    region = image.crop(search)
    # A pixel counts only when all three channels are bright.
    r, g, b = (band.point(lambda v: 255 if v >= 236 else 0) for band in region.split())
    mask = ImageChops.multiply(ImageChops.multiply(r, g), b)
    box = mask.getbbox()
    if not box:
        return None
    return box[0] + search[0], box[1] + search[1], box[2] + search[0], box[3] + search[1]


def colored_columns(image, color, x0, x1, y, half_height=8, tolerance=40):
    pixels = image.load()

    def near(p):
        return all(abs(p[i] - color[i]) < tolerance for i in range(3))

    hits = sum(any(near(pixels[x, yy]) for yy in range(y - half_height, y + half_height + 1)) for x in range(x0, x1))
    return hits / (x1 - x0)


def find_color(image, color, box):
    """The centre of the pixels of exactly `color` within box, or None."""
    pixels = image.load()
    found = [(x, y) for y in range(box[1], box[3]) for x in range(box[0], box[2]) if pixels[x, y][:3] == color]
    if not found:
        return None
    xs, ys = zip(*found)
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


class ToolbarTest(DesktopTestCase):

    def wait_for_frame(self, expected, name, search=(0, 0, 1920, 1080), tolerance=2):
        """Waits until the toolbar's inside spans `expected` (left, top, right, bottom) give or take
        a pixel or two; answers the last picture."""

        def matches(image):
            box = frame_box(image, search)
            return box and all(abs(a - b) <= tolerance for a, b in zip(box, expected))

        shown, image = wait_for_picture(self.desktop, matches, timeout=5)
        if not shown:
            self.fail(f"the toolbar's inside is {frame_box(image, search)}, not about {expected}; "
                      f"see {keep_picture(image, name)}")
        return image

    def press_on_toolbar(self, program, point):
        """A click on the toolbar the way a hand makes it: the pointer moves there (the poll then
        lets the overlay take the click) and the button goes down and up."""
        program.wait_until_unprimed()
        # From a little way off: a pointer already resting there would make no motion to see.
        self.desktop.move_pointer_by_hand(point[0] + 200, point[1])
        time.sleep(0.1)
        self.desktop.move_pointer_by_hand(*point)
        time.sleep(0.3)
        self.desktop.xdotool("click", "1")
        time.sleep(0.2)

    def test_a_fresh_start_shows_the_toolbar_at_its_default_place(self):
        self.new_inkvale().start()
        shown, image = wait_for_picture(self.desktop, lambda i: frame_box(i, (0, 0, 400, 1080)) is not None)
        box = frame_box(image, (0, 0, 400, 1080))
        self.assertTrue(shown, f"no toolbar; see {keep_picture(image, 'no-toolbar')}")
        self.assertLessEqual(abs(box[0] - 20), 2, box)
        self.assertLessEqual(abs(box[1] - 20), 2, box)
        self.assertLessEqual(abs(box[2] - 66), 2, box)
        self.assertGreater(box[3] - box[1], 500, "upright and as long as its items")
        pixels = image.load()
        self.assertEqual(pixels[100, 300], BACKGROUND, "beside the toolbar and its shadow the desktop shows")

    def test_the_draw_group_and_a_quick_colour_choose_the_next_stroke(self):
        program = self.new_inkvale().start()
        self.press_on_toolbar(program, draw_group_center())
        self.desktop.drag(STROKE)
        (x0, y), (x1, _) = STROKE
        shown, image = wait_for_picture(self.desktop, lambda i: red_columns(i, x0 + 20, x1 - 20, y) >= 0.9)
        self.assertTrue(shown, f"the pen chosen on the toolbar drew no stroke; see {keep_picture(image, 'no-stroke')}")

        swatch = find_color(image, QUICK_BLUE, (20, 20, 70, 1000))
        self.assertIsNotNone(swatch, f"no blue quick colour; see {keep_picture(image, 'no-swatch')}")
        self.press_on_toolbar(program, swatch)
        lower = [(x0, y + 100), (x1, y + 100)]
        self.desktop.drag(lower)
        shown, image = wait_for_picture(
            self.desktop, lambda i: colored_columns(i, QUICK_BLUE, x0 + 20, x1 - 20, y + 100) >= 0.9)
        self.assertTrue(shown, f"the next stroke is not blue; see {keep_picture(image, 'not-blue')}")
        self.assertGreaterEqual(red_columns(image, x0 + 20, x1 - 20, y), 0.9, "the first stroke kept its red")

    def test_dragging_the_handle_moves_the_toolbar_and_a_restart_finds_it_there(self):
        program = self.new_inkvale().start()
        box = frame_box(wait_for_picture(self.desktop, lambda i: frame_box(i) is not None)[1])
        length = box[3] - box[1]
        program.wait_until_unprimed()
        start = handle_center()
        self.desktop.move_pointer_by_hand(start[0] + 200, start[1])
        time.sleep(0.1)
        self.desktop.move_pointer_by_hand(*start)
        time.sleep(0.3)
        self.desktop.drag([start, (start[0] + 400, start[1] + 300)])
        moved = (420 + BORDER, 320 + BORDER, 420 + THICKNESS - BORDER, 320 + BORDER + length)
        self.wait_for_frame(moved, "toolbar-not-moved")

        self.assertEqual(program.terminate(), 0)
        self.new_inkvale(home=program.home).start()
        self.wait_for_frame(moved, "toolbar-not-kept")

    def test_dragged_into_the_corner_the_toolbar_comes_back_whole_and_stays_there(self):
        program = self.new_inkvale().start()
        box = frame_box(wait_for_picture(self.desktop, lambda i: frame_box(i) is not None)[1])
        length = box[3] - box[1]
        program.wait_until_unprimed()
        start = handle_center()
        self.desktop.move_pointer_by_hand(start[0] + 200, start[1])
        time.sleep(0.1)
        self.desktop.move_pointer_by_hand(*start)
        time.sleep(0.3)
        # Let go with the handle a few pixels from the bottom-right corner: only a sliver would show.
        self.desktop.drag([start, (1910, 1075)])
        # Upright, the whole toolbar stands against the right and bottom edges instead.
        whole = (1920 - THICKNESS + BORDER, 1080 - BORDER - length, 1920 - BORDER, 1080 - BORDER)
        self.wait_for_frame(whole, "toolbar-in-the-corner", tolerance=3)
        self.assertEqual(program.terminate(), 0)
        self.new_inkvale(home=program.home).start()
        self.wait_for_frame(whole, "toolbar-corner-not-kept", tolerance=3)

    def test_a_tap_on_the_handle_collapses_the_toolbar_and_another_expands_it(self):
        program = self.new_inkvale().start()
        expanded = frame_box(wait_for_picture(self.desktop, lambda i: frame_box(i) is not None)[1])
        self.press_on_toolbar(program, handle_center())
        # Only the handle is left: 44 across and 40 along inside the border.
        self.wait_for_frame((21, 21, 65, 61), "toolbar-not-collapsed")
        time.sleep(0.5)
        self.press_on_toolbar(program, handle_center())
        self.wait_for_frame(expanded, "toolbar-not-expanded")

    def test_a_click_soon_after_the_pointer_jumps_onto_the_toolbar_reaches_it(self):
        # With the cursor tool the overlay lets the pointer through and a poll notices it
        # reaching the toolbar; after a rest the poll must still notice within a few looks,
        # or the click lands on the desktop beneath.
        program = self.new_inkvale().start()
        expanded = frame_box(wait_for_picture(self.desktop, lambda i: frame_box(i) is not None)[1])
        program.wait_until_unprimed()
        for name, frame in (("collapse", (21, 21, 65, 61)), ("expand", expanded), ("collapse-again", (21, 21, 65, 61))):
            self.desktop.xdotool("mousemove", "900", "500")
            time.sleep(2.5)
            self.desktop.xdotool("mousemove", *map(str, handle_center()))
            time.sleep(0.3)
            self.desktop.xdotool("click", "1")
            self.wait_for_frame(frame, f"click-after-rest-missed-{name}")

    def test_with_the_cursor_tool_a_click_beside_the_toolbar_reaches_the_window_beneath(self):
        # Close beside the toolbar: only its measured size, not the 500-pixel guess, lets it through.
        beside = self.xmessage("beside the toolbar", at=(110, 100))
        program = self.new_inkvale().start()
        program.wait_until_unprimed()
        x, y = beside.button_center()
        self.assertGreater(x, 20 + THICKNESS + 5)
        self.desktop.move_pointer_by_hand(x, y)
        time.sleep(0.3)
        self.desktop.xdotool("click", "1")
        try:
            self.assertEqual(beside.process.wait(3), 0)
        except subprocess.TimeoutExpired:
            self.fail(f"the click at ({x}, {y}) beside the toolbar did not reach the window beneath")

    def test_a_menu_near_the_bottom_edge_opens_above_its_button(self):
        # Lying along the bottom: cursor (36 wide), a divider (5), then the draw group.
        at = (20, 1000)
        program = self.new_inkvale(preferences={"toolbar_horizontal": True, "toolbar_position_x": at[0],
                                                "toolbar_position_y": at[1]}).start()
        program.wait_until_unprimed()
        draw = (at[0] + BORDER + HANDLE + 36 + DIVIDER + 18, at[1] + THICKNESS // 2)
        self.desktop.move_pointer_by_hand(draw[0] - 3, draw[1])
        time.sleep(0.3)  # the poll lets the overlay take the pointer
        self.desktop.move_pointer_by_hand(*draw)

        def panel_above(image):
            box = frame_box(image, (0, 600, 400, at[1] - 4))
            return box and box[3] <= at[1] - 4 and box[3] - box[1] > 60

        shown, image = wait_for_picture(self.desktop, panel_above, timeout=3)
        self.assertTrue(shown, f"no menu above the draw group; see {keep_picture(image, 'menu-not-above')}")
        keep_picture(image.crop((0, 700, 600, 1080)), "toolbar-menu-above")
        self.assertIsNone(program.process.poll(), "Inkvale ended")

    def test_pictures_of_both_themes_and_both_orientations(self):
        for theme in ("light", "dark"):
            for horizontal in (False, True):
                name = f"toolbar-{theme}-{'horizontal' if horizontal else 'upright'}"
                program = self.new_inkvale(home=self.work / name,
                                           preferences={"theme_mode": theme, "toolbar_horizontal": horizontal})
                program.start()
                time.sleep(1.0)
                path = keep_picture(self.desktop.shot().crop((0, 0, 1000, 900)), name)
                print(f"{name}: {path}")
                self.assertEqual(program.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
