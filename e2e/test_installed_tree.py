"""The installed tree: `cmake --install` into a temporary prefix lays out what desktops look for,
the desktop's own validators accept the desktop entry and the AppStream metadata, and the programs
run from there find their own files beside them, never in the build tree.

The installed overlay runs on Qt's offscreen back end (no display needed) with a temporary HOME,
so nothing of the user's and no system folder is touched.

Environment: INKVALE_BUILD_DIR (the build to install), INKVALE_CMAKE (cmake), INKVALE_APP_ID (the
id the desktop knows the program by). CTest sets all three.
"""

import gzip
import json
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from PIL import Image

BUILD = Path(os.environ["INKVALE_BUILD_DIR"])
CMAKE = os.environ.get("INKVALE_CMAKE", "cmake")
APP_ID = os.environ["INKVALE_APP_ID"]
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    """The [Desktop Entry] group's keys."""
    keys, group = {}, None
    for line in Path(path).read_text().splitlines():
        if line.startswith("["):
            group = line
        elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            keys[key.strip()] = value.strip()
    return keys


def validate(*command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=60)
    output = (done.stdout + done.stderr).strip()
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} refused it:\n{output}")
    return output


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="inkvale-install-"))
        cls.prefix = cls.tmp / "prefix with space"
        done = subprocess.run([CMAKE, "--install", str(BUILD), "--prefix", str(cls.prefix)],
                              capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            raise RuntimeError(f"cmake --install failed:\n{done.stdout}{done.stderr}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def path(self, relative):
        return self.prefix / relative

    def test_lays_out_exactly_what_desktops_look_for(self):
        icons = [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
        expected = {
            "bin/inkvale",
            "bin/inkvale-render",
            "share/inkvale/assets/images/app_icon.ico",
            f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
            *icons,
            f"share/applications/{APP_ID}.desktop",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            "share/man/man1/inkvale.1.gz",
            "share/man/man1/inkvale-render.1.gz",
        }
        installed = {str(p.relative_to(self.prefix)) for p in self.prefix.rglob("*") if not p.is_dir()}
        self.assertEqual(installed, expected)

        for program in ("bin/inkvale", "bin/inkvale-render"):
            self.assertTrue(os.access(self.path(program), os.X_OK), program)
        for size, icon in zip(ICON_SIZES, icons):
            self.assertEqual(png_size(self.path(icon)), (size, size), icon)
        for page, name in (("inkvale.1.gz", "INKVALE"), ("inkvale-render.1.gz", "INKVALE-RENDER")):
            text = gzip.decompress(self.path(f"share/man/man1/{page}").read_bytes()).decode()
            self.assertTrue(text.startswith(f'.TH {name} 1 ""'), page)
            self.assertNotIn("@", text, f"{page}: a placeholder was left unfilled")

    def test_the_validators_accept_the_desktop_entry_and_the_metadata(self):
        entry = self.path(f"share/applications/{APP_ID}.desktop")
        metainfo = self.path(f"share/metainfo/{APP_ID}.metainfo.xml")
        validate("desktop-file-validate", str(entry))
        validate("appstreamcli", "validate", "--no-net", str(metainfo))

        # Menus find the icon by the name the entry gives; the metadata points at the entry.
        keys = desktop_entry(entry)
        self.assertEqual(keys["Icon"], APP_ID)
        self.assertEqual(keys["Exec"], "inkvale")
        text = metainfo.read_text()
        self.assertIn(f"<id>{APP_ID}</id>", text)
        self.assertIn(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>', text)

    def test_installed_render_converts_a_drawing(self):
        drawing = self.tmp / "drawing_content.json"
        picture = self.tmp / "drawing.png"
        stroke = {"points": [{"dx": 20.0, "dy": 30.0, "ts": 1}, {"dx": 120.0, "dy": 30.0, "ts": 2}],
                  "color": 0xFFFF0000, "strokeWidth": 6.0, "strokeCap": 1, "tool": "line"}
        drawing.write_text(json.dumps({"strokes": [stroke], "textElements": []}))
        done = subprocess.run([str(self.path("bin/inkvale-render")), str(drawing), "-o", str(picture),
                               "--size", "200x100"], capture_output=True, text=True, timeout=60,
                              env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.tmp)})
        self.assertEqual(done.returncode, 0, done.stderr)
        with Image.open(picture) as image:
            image = image.convert("RGBA")
            self.assertEqual(image.size, (200, 100))
            self.assertEqual(image.getpixel((70, 30)), (255, 0, 0, 255))
            self.assertEqual(image.getpixel((70, 60))[3], 0)

    def test_installed_program_uses_its_installed_files(self):
        home = self.tmp / "home"
        data = home / ".local/share"
        config = home / ".config"
        runtime = home / "runtime"
        (data / "Inkvale").mkdir(parents=True)
        runtime.mkdir(mode=0o700)
        # Start on login, so the program writes its log-in entry; no bridge, so no port is taken.
        (data / "Inkvale/preferences.json").write_text(
            json.dumps({"inkvale.start_on_login": True, "inkvale.enable_browser_extension": False}))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home), "XDG_DATA_HOME": str(data),
               "XDG_CONFIG_HOME": str(config), "XDG_RUNTIME_DIR": str(runtime), "QT_QPA_PLATFORM": "offscreen"}
        log = self.tmp / "inkvale.log"
        with open(log, "w") as out:
            process = subprocess.Popen([str(self.path("bin/inkvale"))], env=env, stdout=out,
                                       stderr=subprocess.STDOUT, cwd=str(self.tmp))
        try:
            deadline = time.monotonic() + 20
            while "Overlay shown" not in log.read_text() and process.poll() is None:
                self.assertLess(time.monotonic(), deadline, "the installed program did not show its overlay")
                time.sleep(0.05)
        finally:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
            status = process.wait(timeout=20)
        lines = log.read_text().splitlines()
        self.assertEqual(status, 0, "\n".join(lines))

        # The tray's picture from the installed data folder (this prefix is not one the icon theme
        # searches, and there is no display whose theme could be asked).
        icon_file = self.path("share/inkvale/assets/images/app_icon.ico")
        self.assertIn(f"Using tray icon path: {icon_file}", lines)

        entry = config / "autostart/inkvale.desktop"
        validate("desktop-file-validate", str(entry))
        keys = desktop_entry(entry)
        self.assertEqual(keys["Icon"], APP_ID, "the log-in entry names the installed theme icon")
        self.assertEqual(keys["Exec"], '"' + str(self.path("bin/inkvale")) + '"')


if __name__ == "__main__":
    unittest.main(verbosity=2)
