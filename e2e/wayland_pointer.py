"""A mouse for a headless wlroots compositor (sway), spoken in the Wayland wire protocol itself.

A headless compositor's seat has no pointer until a client adds one through the
zwlr_virtual_pointer_v1 protocol. The device lives as long as the connection: keep one for the
whole session, because a pointer device that comes and goes at once (as with a program that adds
one per click) crashes sway 1.7 when XWayland asks for relative motion on the wl_pointer it was
about to get (wlroots 0.15 dereferences the inert pointer's missing seat).

Only requests without file descriptors are needed, so the protocol is written out by hand here:
every message is the object's id, then its size and opcode, then its arguments in 32-bit words.

As a program it reads commands from standard input, one a line, until the input ends:
    move X Y            the pointer to X, Y (pixels of the first output)
    press [BUTTON]      BUTTON: left (the default), right, middle, or a Linux button code
    release [BUTTON]
    click [BUTTON]
    drag X0 Y0 X1 Y1 [STEPS]
    sleep SECONDS
Environment: WAYLAND_DISPLAY, XDG_RUNTIME_DIR.
"""

import os
import socket
import struct
import sys
import time

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}  # BTN_LEFT, BTN_RIGHT, BTN_MIDDLE

DISPLAY_ID = 1
# wl_display requests and events
SYNC, GET_REGISTRY = 0, 1
ERROR, DELETE_ID = 0, 1
# wl_registry: the bind request, the global event; wl_callback: the done event
BIND, GLOBAL, DONE = 0, 0, 0
# zwlr_virtual_pointer_manager_v1 and zwlr_virtual_pointer_v1 requests
CREATE_VIRTUAL_POINTER = 0
MOTION_ABSOLUTE, BUTTON, FRAME, DESTROY = 1, 2, 4, 8
PRESSED, RELEASED = 1, 0


class WaylandError(RuntimeError):
    pass


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualPointer:
    """One virtual pointer device on the compositor's seat, over a connection of its own."""

    def __init__(self, extent, wayland_display=None, runtime_dir=None, timeout=5):
        """extent: (width, height) of the first output; positions are given in its pixels."""
        self.extent = extent
        name = wayland_display or os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        path = name if name.startswith("/") else os.path.join(runtime_dir or os.environ["XDG_RUNTIME_DIR"], name)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        self.sock.connect(path)
        self.buffer = b""
        self.next_id = 2
        self.globals = {}  # interface: (name, version)
        self.pending_callbacks = set()
        self.callbacks_done = set()
        self.start = time.monotonic()

        registry = self._new_id()
        self._send(DISPLAY_ID, GET_REGISTRY, struct.pack("=I", registry))
        self.registry = registry
        self.roundtrip()
        for interface in ("wl_seat", "zwlr_virtual_pointer_manager_v1"):
            if interface not in self.globals:
                raise WaylandError(f"the compositor offers no {interface}")
        self.seat = self._bind("wl_seat", 1)
        manager = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = self._new_id()
        self._send(manager, CREATE_VIRTUAL_POINTER, struct.pack("=II", self.seat, self.pointer))
        self.roundtrip()

    # --- the wire -----------------------------------------------------------------------------

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _send(self, obj, opcode, payload=b""):
        self.sock.sendall(struct.pack("=II", obj, ((8 + len(payload)) << 16) | opcode) + payload)

    def _bind(self, interface, version):
        name, offered = self.globals[interface]
        new = self._new_id()
        self._send(self.registry, BIND,
                   struct.pack("=I", name) + _string(interface) + struct.pack("=II", min(version, offered), new))
        return new

    def _read_event(self):
        while len(self.buffer) < 8 or len(self.buffer) < (struct.unpack_from("=I", self.buffer, 4)[0] >> 16):
            chunk = self.sock.recv(65536)
            if not chunk:
                raise WaylandError("the compositor closed the connection")
            self.buffer += chunk
        obj, word = struct.unpack_from("=II", self.buffer)
        size, opcode = word >> 16, word & 0xFFFF
        payload, self.buffer = self.buffer[8:size], self.buffer[size:]
        return obj, opcode, payload

    def _handle(self, obj, opcode, payload):
        if obj == DISPLAY_ID and opcode == ERROR:
            failed, code, length = struct.unpack_from("=III", payload)
            message = payload[12:12 + length - 1].decode(errors="replace")
            raise WaylandError(f"protocol error on object {failed} (code {code}): {message}")
        if obj == self.registry and opcode == GLOBAL:
            name, length = struct.unpack_from("=II", payload)
            interface = payload[8:8 + length - 1].decode()
            (version,) = struct.unpack_from("=I", payload, 8 + length + (-length % 4))
            self.globals[interface] = (name, version)
        elif opcode == DONE and obj in self.pending_callbacks:
            self.pending_callbacks.discard(obj)
            self.callbacks_done.add(obj)
        # Everything else (the seat's capabilities and name, delete_id) needs no answer.

    def roundtrip(self):
        """Waits until the compositor has handled every request sent so far."""
        callback = self._new_id()
        self.pending_callbacks.add(callback)
        self._send(DISPLAY_ID, SYNC, struct.pack("=I", callback))
        while callback not in self.callbacks_done:
            self._handle(*self._read_event())
        self.callbacks_done.discard(callback)

    # --- the mouse ------------------------------------------------------------------------------

    def _time(self):
        return int((time.monotonic() - self.start) * 1000) & 0xFFFFFFFF

    def move(self, x, y):
        width, height = self.extent
        x, y = min(max(int(round(x)), 0), width - 1), min(max(int(round(y)), 0), height - 1)
        self._send(self.pointer, MOTION_ABSOLUTE, struct.pack("=IIIII", self._time(), x, y, width, height))
        self._send(self.pointer, FRAME)
        self.roundtrip()

    def button(self, pressed, button="left"):
        code = BUTTONS.get(button, button)
        self._send(self.pointer, BUTTON, struct.pack("=III", self._time(), int(code), PRESSED if pressed else RELEASED))
        self._send(self.pointer, FRAME)
        self.roundtrip()

    def approach(self, x, y):
        """Moves to X, Y the way a hand does, with a last short move onto the point: a window
        that the pointer enters with one jump may not have taken it in when the button goes down
        (seen with XWayland windows)."""
        self.move(x - 1, y)
        time.sleep(0.05)
        self.move(x, y)
        time.sleep(0.05)

    def click(self, x=None, y=None, button="left"):
        if x is not None:
            self.approach(x, y)
        self.button(True, button)
        time.sleep(0.05)
        self.button(False, button)

    def drag(self, points, button="left", steps=12, step_s=0.015):
        """Presses at the first point, moves through the others in small steps, releases at the last."""
        self.approach(*points[0])
        self.button(True, button)
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            for i in range(1, steps + 1):
                self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
                time.sleep(step_s)
        time.sleep(0.05)
        self.button(False, button)

    def close(self):
        if self.sock is None:
            return
        try:
            self._send(self.pointer, DESTROY)
            self.roundtrip()
        except (OSError, WaylandError):
            pass
        self.sock.close()
        self.sock = None


def main():
    width, height = (int(v) for v in os.environ.get("INKVALE_WAYLAND_SIZE", "1920x1080").split("x"))
    pointer = VirtualPointer((width, height))
    try:
        for line in sys.stdin:
            words = line.split()
            if not words:
                continue
            command, args = words[0], words[1:]
            button = args[0] if args and not args[0].isdigit() else int(args[0]) if args else "left"
            if command == "move":
                pointer.move(float(args[0]), float(args[1]))
            elif command in ("press", "release"):
                pointer.button(command == "press", button)
            elif command == "click":
                pointer.click(button=button)
            elif command == "drag":
                x0, y0, x1, y1 = (float(v) for v in args[:4])
                pointer.drag([(x0, y0), (x1, y1)], steps=int(args[4]) if len(args) > 4 else 12)
            elif command == "sleep":
                time.sleep(float(args[0]))
            else:
                print(f"unknown command: {command}", file=sys.stderr)
                return 2
    finally:
        pointer.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
