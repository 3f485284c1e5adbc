"""The browser-extension bridge of the running program, spoken to over real sockets: the status
answer, the WebSocket greeting and ping, the origin rule, bad messages and bad bytes."""

import asyncio
import json
import os
import socket
import time
import unittest

from websockets.exceptions import InvalidStatusCode

from inkvale_e2e import (BRIDGE_PORT, FOCUS_PORT, DesktopTestCase, bridge_session, http_get, receive_json,
                         status, wait_until)

PARSE_ERROR = "[WebSocketBridge] Message parse error: "
CORS = {
    "Access-Control-Allow-Origin": "*",
    "Access-Control-Allow-Methods": "GET, OPTIONS",
    "Access-Control-Allow-Headers": "Content-Type, Authorization",
}


def request(method, path):
    answer = http_get(path, method=method)
    if answer is None:
        raise AssertionError(f"nothing answered {method} {path}")
    return answer


class BridgeTest(DesktopTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.inkvale = cls.start_shared_inkvale()

    def setUp(self):
        super().setUp()
        self.assertIsNone(self.inkvale.process.poll(), "Inkvale ended")
        # Connections of an earlier test may still be closing.
        wait_until(lambda: (status() or {}).get("connectedClients") == 0, 3)

    def test_any_path_answers_the_status_and_options_the_cors_headers(self):
        for path in ["/", "/status", "/some/deeper/path?x=1"]:
            with self.subTest(path=path):
                code, headers, body = request("GET", path)
                self.assertEqual(code, 200)
                self.assertEqual({k: headers.get(k) for k in CORS}, CORS)
                self.assertIn("application/json", headers.get("Content-Type", ""))
                self.assertEqual(list(json.loads(body).items()),
                                 [("status", "ok"), ("app", "Inkvale"), ("browserDrawMode", False),
                                  ("connectedClients", 0)])
        code, headers, body = request("OPTIONS", "/anything")
        self.assertEqual((code, body), (200, b""))
        self.assertEqual({k: headers.get(k) for k in CORS}, CORS)

    def test_a_connection_is_greeted_answered_and_counted(self):
        async def script(ws):
            greeting = await receive_json(ws)
            await ws.send(json.dumps({"type": "ping"}))
            pong = await receive_json(ws)
            counted = await asyncio.to_thread(status)
            return greeting, pong, counted

        greeting, pong, counted = bridge_session(script)
        self.assertEqual(list(greeting.items()),
                         [("type", "init"), ("browserDrawMode", False), ("tool", "freehand"),
                          ("color", 4294901760), ("strokeWidth", 3.0)])
        self.assertEqual(pong, {"type": "pong"})
        self.assertEqual(counted["connectedClients"], 1)
        self.assertTrue(wait_until(lambda: (status() or {}).get("connectedClients") == 0, 3),
                        "the closed connection is still counted")

    def test_only_browser_extensions_may_connect(self):
        cases = [
            (None, True),
            ("chrome-extension://abcdefghijklmnopabcdefghijklmnop", True),
            ("moz-extension://0b1c2d3e-4f50-4617-8283-949596979899", True),
            ("https://evil.example", False),
            ("http://127.0.0.1:9876", False),
            ("null", False),
        ]
        for origin, accepted in cases:
            with self.subTest(origin=origin):
                if accepted:
                    self.assertEqual(bridge_session(receive_json, origin=origin)["type"], "init")
                else:
                    with self.assertRaises(InvalidStatusCode) as refused:
                        bridge_session(receive_json, origin=origin)
                    self.assertEqual(refused.exception.status_code, 403)
        self.assertIsNotNone(status(), "the status no longer answers")

    def test_bad_messages_are_logged_and_the_connection_stays_open(self):
        bad_messages = [
            "{not json",
            "[1, 2]",
            '"just text"',
            '{"type": "toolChange", "tool": 5}',
            '{"type": "colorChange", "color": "red"}',
            '{"type": "colorChange", "color": 1.5}',
            '{"type": "browserFocus", "focused": "yes"}',
            b'{"type": "ping"}',  # a binary frame
        ]
        errors_before = self.inkvale.log().count(PARSE_ERROR)

        async def script(ws):
            await receive_json(ws)
            answers = []
            for message in bad_messages:
                await ws.send(message)
                await ws.send(json.dumps({"type": "ping"}))
                answers.append(await receive_json(ws))
            return answers

        self.assertEqual(bridge_session(script), [{"type": "pong"}] * len(bad_messages))
        logged = wait_until(lambda: self.inkvale.log().count(PARSE_ERROR) - errors_before == len(bad_messages), 2)
        self.assertTrue(logged, f"expected {len(bad_messages)} new lines starting {PARSE_ERROR!r}, found "
                                f"{self.inkvale.log().count(PARSE_ERROR) - errors_before}")

    def test_garbage_and_half_requests_leave_the_program_running(self):
        garbage = [
            bytes(range(256)),
            b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + os.urandom(200),  # a TLS hello
            b"NOT A REQUEST\r\n\r\n",
            b"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
            os.urandom(70000),
        ]
        half_requests = [
            b"GET / HTTP/1.1\r\nHost: 127.0.0.1",
            b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n",
            b"foc",
        ]
        held = []
        try:
            for port in (BRIDGE_PORT, FOCUS_PORT):
                for payload in garbage:
                    with socket.create_connection(("127.0.0.1", port), timeout=3) as s:
                        try:
                            s.sendall(payload)
                        except OSError:
                            pass  # the program may close the connection before all of it is sent
                for payload in half_requests:
                    s = socket.create_connection(("127.0.0.1", port), timeout=3)
                    held.append(s)
                    s.sendall(payload)
            # With the half requests still open, other clients are still served.
            time.sleep(0.3)
            self.assertIsNone(self.inkvale.process.poll(), "Inkvale ended")
            self.assertIsNotNone(status(), "the status does not answer while half requests are open")
            self.assertEqual(bridge_session(receive_json)["type"], "init")
        finally:
            for s in held:
                s.close()
        time.sleep(0.2)
        self.assertIsNone(self.inkvale.process.poll(), "Inkvale ended")
        self.assertIsNotNone(status(), "the status no longer answers")


if __name__ == "__main__":
    unittest.main()
