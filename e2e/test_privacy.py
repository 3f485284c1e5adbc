"""Privacy regions and the magnifier on a real X desktop: a region dragged out over a sharp
checkerboard shows it blurred on screen and again after a restart, and the magnifier's lens shows
the desktop point under the pointer, twice its size, at the lens centre."""

import math
import time
import unittest

from PIL import Image

from inkvale_e2e import SCREEN, DesktopTestCase, choose_tool, keep_picture, wait_for_picture

CELL = 6  # the checkerboard's squares, in pixels
REGION = (800, 500, 1100, 700)
INSIDE = (REGION[0] + 12, REGION[1] + 12, REGION[2] - 12, REGION[3] - 12)
OUTSIDE = (REGION[2] + 40, REGION[1], REGION[2] + 200, REGION[3])


def grey_spread(image, box):
    """Largest minus smallest grey level within box."""
    low, high = image.crop(box).convert("L").getextrema()
    return high - low


def is_blurred(image, box=INSIDE):
    # The checkerboard's black and white average out to a nearly even grey.
    return grey_spread(image, box) < 40


class PrivacyTest(DesktopTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Black and white squares over the whole root window: detail that any blur greys out.
        board = Image.new("RGB", SCREEN)
        pixels = board.load()
        for y in range(SCREEN[1]):
            for x in range(SCREEN[0]):
                pixels[x, y] = (255, 255, 255) if (x // CELL + y // CELL) % 2 else (0, 0, 0)
        path = cls.work / "checkerboard.png"
        board.save(path)
        cls.desktop.run("hsetroot", "-full", str(path))
        time.sleep(0.5)  # the compositor picks up the new root picture
        cls.reference = cls.desktop.shot()
        if grey_spread(cls.reference, INSIDE) < 200:
            raise AssertionError(f"the checkerboard is not on screen; see {keep_picture(cls.reference, 'no-board')}")

    def draw_region(self):
        self.assertEqual(choose_tool("blur"), {"type": "pong"})
        time.sleep(0.8)  # the still is captured without the overlay when the tool is chosen
        self.desktop.drag([REGION[:2], REGION[2:]])

    def test_a_region_blurs_the_desktop_beneath_and_survives_a_restart(self):
        program = self.new_inkvale(preferences={"remember_content_after_exit": True}).start()
        program.wait_until_unprimed()
        self.draw_region()
        shown, image = wait_for_picture(self.desktop, is_blurred)
        self.assertTrue(shown, f"the region is not blurred; see {keep_picture(image, 'region-not-blurred')}")
        self.assertGreater(grey_spread(image, OUTSIDE), 200, "beside the region the desktop stays sharp")
        # Not a plain dark mask: the blurred board is a light grey.
        mean = sum(image.crop(INSIDE).convert("L").getdata()) / ((INSIDE[2] - INSIDE[0]) * (INSIDE[3] - INSIDE[1]))
        self.assertGreater(mean, 90, f"the region shows the dark mask; see {keep_picture(image, 'region-dark')}")

        self.assertEqual(program.terminate(), 0)
        self.new_inkvale(home=program.home).start()
        shown, image = wait_for_picture(self.desktop, is_blurred, timeout=8)
        self.assertTrue(shown, f"the region is gone after a restart; see {keep_picture(image, 'region-not-kept')}")
        self.assertGreater(grey_spread(image, OUTSIDE), 200)

    def test_the_magnifier_shows_the_point_under_the_pointer_twice_its_size(self):
        program = self.new_inkvale().start()
        program.wait_until_unprimed()
        pointer = (1403, 303)
        self.desktop.move_pointer_by_hand(pointer[0] - 100, pointer[1])
        self.assertEqual(choose_tool("magnifier"), {"type": "pong"})
        time.sleep(1.0)  # the picture is captured, composed and read
        self.desktop.move_pointer_by_hand(*pointer)

        reference = self.reference.load()
        offsets = [(dx, dy) for dx in range(-80, 81, 7) for dy in range(-80, 81, 7) if dx * dx + dy * dy < 85 * 85]

        def share_matching(image, zoom):
            """Share of the samples around the pointer that show the desktop point zoom times
            closer to it. Lens pixel p + d shows the desktop at p + (d + 0.5) / zoom (pixel
            centres); samples that fall near a square's edge, where smoothing mixes black and
            white, are left out."""
            pixels = image.load()
            hits = total = 0
            for dx, dy in offsets:
                at = [pointer[i] + (d + 0.5) / zoom for i, d in enumerate((dx, dy))]
                if any(math.floor((c - 0.75) / CELL) != math.floor((c + 0.75) / CELL) for c in at):
                    continue
                shown = pixels[pointer[0] + dx, pointer[1] + dy]
                expected = reference[math.floor(at[0]), math.floor(at[1])]
                total += 1
                hits += all(abs(a - b) < 60 for a, b in zip(shown, expected))
            return hits / max(total, 1)

        shown, image = wait_for_picture(self.desktop, lambda i: share_matching(i, 2) > 0.95, timeout=5)
        self.assertTrue(shown, f"the lens does not show the desktop twice its size around the pointer "
                               f"({share_matching(image, 2):.2f} of the samples match); "
                               f"see {keep_picture(image, 'lens')}")
        self.assertLess(share_matching(image, 1), 0.75, "magnified, not the desktop as it is")
        # Beyond the lens the desktop shows as it is.
        far = (pointer[0] + 160, pointer[1])
        self.assertEqual(image.load()[far], reference[far])


if __name__ == "__main__":
    unittest.main()
