"""The command line that drives the program from the desktop's own keyboard settings and from
scripts: inkvale --action ID, --toggle, --help and --version, against a running instance (reached
over the session bus) and with none running (it starts, then does the action)."""

import subprocess
import time
import unittest

from inkvale_e2e import BIN, STROKE, DesktopTestCase, keep_picture, stroke_shows, wait_for_picture


class CommandLineTest(DesktopTestCase):

    def run_inkvale(self, program, *args):
        return subprocess.run([str(BIN), *args], env=program.env(), capture_output=True, text=True, timeout=30)

    def test_help_version_and_a_wrong_action_answer_without_starting_anything(self):
        program = self.new_inkvale()
        shown = self.run_inkvale(program, "--help")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("--action ACTION", shown.stdout)
        self.assertIn("tool_freehand", shown.stdout)
        version = self.run_inkvale(program, "--version")
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertRegex(version.stdout, r"^Inkvale \d+\.\d+")
        wrong = self.run_inkvale(program, "--action", "explode")
        self.assertEqual(wrong.returncode, 2)
        self.assertIn('Unknown action "explode". Valid actions: ', wrong.stderr)
        self.assertIn("screenshot_region", wrong.stderr)
        self.assertEqual(self.desktop.find_windows("^Inkvale$"), [], "something started")

    def test_actions_reach_the_running_instance(self):
        program = self.new_inkvale().start()
        picked = self.run_inkvale(program, "--action", "tool_freehand")
        self.assertEqual(picked.returncode, 0, picked.stderr)
        self.desktop.drag(STROKE)
        shown, image = wait_for_picture(self.desktop, stroke_shows)
        if not shown:
            self.fail(f"no stroke after --action tool_freehand; see {keep_picture(image, 'command-line-stroke')}")
        cleared = self.run_inkvale(program, "--action", "clear")
        self.assertEqual(cleared.returncode, 0, cleared.stderr)
        gone, image = wait_for_picture(self.desktop, lambda i: not stroke_shows(i))
        if not gone:
            self.fail(f"the stroke stayed after --action clear; see {keep_picture(image, 'command-line-clear')}")
        # Back to the cursor: a drag draws nothing.
        toggled = self.run_inkvale(program, "--toggle")
        self.assertEqual(toggled.returncode, 0, toggled.stderr)
        time.sleep(0.3)
        self.desktop.drag(STROKE)
        time.sleep(0.5)
        self.assertFalse(stroke_shows(self.desktop.shot()), "--toggle left the pen chosen")
        self.assertIsNone(program.process.poll(), "the running instance ended")

    def test_with_none_running_it_starts_and_then_does_the_action(self):
        program = self.new_inkvale()
        program.arguments = ["--action", "tool_freehand"]
        program.start()
        self.desktop.drag(STROKE)
        shown, image = wait_for_picture(self.desktop, stroke_shows)
        if not shown:
            self.fail(f"no stroke after starting with --action tool_freehand; see "
                      f"{keep_picture(image, 'command-line-start')}")


if __name__ == "__main__":
    unittest.main()
