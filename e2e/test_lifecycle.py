"""Starting and stopping the real program: one instance per user, and the drawing kept across a
restart when the user asked for it, whichever way the program is asked to end."""

import os
import time
import unittest

from inkvale_e2e import (STROKE, DesktopTestCase, choose_tool, keep_picture, saved_strokes, status, stroke_shows,
                         wait_for_picture, wait_until)


class SingleInstanceTest(DesktopTestCase):

    def test_a_second_start_exits_at_once_and_brings_the_first_forward(self):
        first = self.new_inkvale().start()
        other = self.xmessage("another window")
        self.desktop.xdotool("windowactivate", "--sync", other.window)
        self.assertTrue(wait_until(lambda: self.desktop.active_window() == other.window, 3),
                        "could not give another window the focus")
        windows_before = sorted(self.desktop.find_windows("^Inkvale$"))

        # The other window above the overlay: the second start must bring the overlay back on top.
        self.desktop.xdotool("windowraise", other.window)
        second = self.new_inkvale(home=first.home).launch()
        self.assertEqual(second.wait_exit(10), 0, "the second start should end with code 0")
        self.assertIn("Another Inkvale instance is already running: ", second.log())
        self.assertTrue(wait_until(lambda: self.desktop.is_above(first.window, other.window), 5),
                        f"the first instance's window {first.window} is not above the other window")
        self.assertIsNone(first.process.poll(), "the first instance ended")
        self.assertEqual(sorted(self.desktop.find_windows("^Inkvale$")), windows_before,
                         "the second start opened a window")


class StartWhileQuittingTest(DesktopTestCase):

    def test_a_start_while_the_running_one_quits_ends_with_one_instance_running(self):
        first = self.new_inkvale(preferences={"remember_content_after_exit": True}).start()
        self.draw_stroke("before-quitting")
        # The close request and the second start at once: the second meets the first on its way out.
        self.desktop.request_close(first.window)
        second = self.new_inkvale(home=first.home).launch()
        self.assertEqual(first.wait_exit(15), 0)
        self.assertTrue(wait_until(lambda: self.desktop.find_windows("^Inkvale$") and status() is not None, 15),
                        f"nothing runs after the first one quit\n{second.log()}")
        self.assertIsNone(second.process.poll(), f"the second start ended too\n{second.log()}")
        # The first one let go of the bridge's port and its keys before the lock: nothing was taken.
        self.assertNotIn("Failed to start server", second.log())
        self.assertNotIn("already taken by another program", second.log())
        self.assertEqual(saved_strokes(first) and len(saved_strokes(first)), 1, "the first one's drawing is kept")
        second.terminate()


class WaylandSessionTest(DesktopTestCase):

    def test_in_a_wayland_session_it_runs_through_xwayland_and_says_so_in_its_log_file(self):
        program = self.new_inkvale()
        # What a Wayland session's log-in autostart gives it: no back end named, the session's type.
        program.env_changes = {"XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": None}
        program.start()  # its window is found on the X server
        line = "Wayland session: Inkvale runs through XWayland"
        # No portal on this desktop's bus binds shortcuts: the X11 grabs stay, and the log says
        # what they cannot do.
        shortcuts = "Wayland session without global shortcuts in the desktop portal: Shortcuts work here only"
        log_file = program.data_dir / "inkvale.log"
        self.assertTrue(wait_until(lambda: log_file.exists() and shortcuts in log_file.read_text(), 8),
                        f"not in {log_file}")
        self.assertEqual(log_file.read_text().count(line), 1)
        self.assertEqual(log_file.read_text().count(shortcuts), 1)
        self.assertNotIn("Could not find the Qt platform plugin", program.log())


class ExitSavesTheDrawingTest(DesktopTestCase):
    """Draw a stroke, end the program one way or another, start it again."""

    def draw_end_and_restart(self, end, remember):
        first = self.new_inkvale(preferences={"remember_content_after_exit": remember}).start()
        self.draw_stroke("exit-stroke-missing")

        end(first)
        self.assertEqual(first.wait_exit(15), 0, "the program should end with code 0")
        strokes = saved_strokes(first)

        second = self.new_inkvale(home=first.home).start()
        # Shown once it is loaded; a drawing that is not kept must stay away for good.
        shown, image = wait_for_picture(self.desktop, stroke_shows, timeout=3 if remember else 1.5)
        return strokes, shown, image, second

    def close_request(self, program):
        # WM_DELETE_WINDOW, as a window manager sends it for a close button or Alt+F4.
        self.desktop.request_close(program.window)

    def sigterm(self, program):
        program.process.terminate()

    def assert_kept(self, strokes, shown, image, name):
        self.assertTrue(strokes, "drawing_content.json holds no stroke")
        xs = [p["dx"] for p in strokes[0]["points"]]
        ys = [p["dy"] for p in strokes[0]["points"]]
        self.assertLess(min(xs), STROKE[0][0] + 30)
        self.assertGreater(max(xs), STROKE[1][0] - 30)
        self.assertTrue(all(abs(y - STROKE[0][1]) <= 3 for y in ys), f"stroke rows {min(ys)}..{max(ys)}")
        self.assertTrue(shown, f"the saved stroke is not shown after the restart; see {keep_picture(image, name)}")

    def test_a_close_request_saves_the_drawing_and_the_next_start_shows_it(self):
        self.assert_kept(*self.draw_end_and_restart(self.close_request, remember=True)[:3], "close-not-restored")

    def test_sigterm_saves_the_drawing_too(self):
        self.assert_kept(*self.draw_end_and_restart(self.sigterm, remember=True)[:3], "sigterm-not-restored")

    def test_without_remember_content_after_exit_the_drawing_is_gone_after_a_restart(self):
        strokes, shown, image, _ = self.draw_end_and_restart(self.close_request, remember=False)
        self.assertFalse(strokes, "a stroke was saved although the setting is off")
        self.assertFalse(shown, f"a stroke shows after the restart; see {keep_picture(image, 'not-forgotten')}")


class BrokenFilesTest(DesktopTestCase):
    """Files damaged by a crash, a full disk or a hand edit must not keep the program from working."""

    def test_a_broken_drawing_and_a_bad_setting_are_logged_and_drawing_still_works(self):
        program = self.new_inkvale(preferences={"remember_content_after_exit": True, "quick_colors": "[1, 2"})
        (program.data_dir / "drawing_content.json").write_text('{"strokes": [{"points": ')
        program.start()
        self.assertTrue(wait_until(lambda: "Error loading drawing content: " in program.log(), 5), program.log())
        self.assertIn("Error loading quick colors: ", program.log())
        self.draw_stroke("broken-files")

    def start_with_pipes(self, program, names):
        program.data_dir.mkdir(parents=True, exist_ok=True)
        for name in names:
            os.mkfifo(program.data_dir / name)
        began = time.monotonic()
        program.start(timeout=10)
        print(f"started with pipes for {', '.join(names)} in {time.monotonic() - began:.2f} s")

    def test_pipes_in_place_of_its_files_neither_hang_the_start_nor_keep_it_from_ending(self):
        program = self.new_inkvale(preferences={"remember_content_after_exit": True})
        self.start_with_pipes(program, ("drawing_content.json", "inkvale.instance.lock", "inkvale.log"))
        log = program.log()
        self.assertIn("Error loading drawing content: it is a named pipe, not a regular file", log)
        self.assertIn("Could not take the single-instance lock, running without it", log)
        self.assertIn("Log file not written: it is a named pipe, not a regular file", log)
        self.draw_stroke("pipes-for-files")
        self.assertEqual(program.terminate(), 0, "SIGTERM ends it")
        # The drawing is saved in place of its pipe, which is kept aside.
        self.assertTrue(saved_strokes(program))
        self.assertEqual(len(list(program.data_dir.glob("drawing_content.json.unreadable-*"))), 1)

        other = self.new_inkvale(home=self.work / "pipe-for-preferences-home")
        self.start_with_pipes(other, ("preferences.json",))
        self.assertIn("Error loading the preferences store: it is a named pipe, not a regular file", other.log())
        self.assertEqual(other.terminate(), 0)

    def test_a_settings_file_that_is_not_json_starts_with_the_defaults(self):
        program = self.new_inkvale()
        program.data_dir.mkdir(parents=True, exist_ok=True)
        (program.data_dir / "preferences.json").write_bytes(b"\x00\xffnot json at all")
        program.start()
        self.assertIn("Failed to read prefs file: ", program.log())
        self.assertEqual(choose_tool("cursor"), {"type": "pong"})
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
