"""`felt --debugger 0` as an editor meets it: a real felt run whose script
requires a module beside it and ticks it from a scene timer, and a scripted
Debug Adapter Protocol client on loopback that stops at a line of the module
by its absolute path, looks, and lets the run go on to its end."""

import json
import os
import re
import socket
import subprocess
import threading
import time

from felt_e2e import check, main

MODULE = """local M = {count = 0}
function M.tick()
  M.count = M.count + 1
  local doubled = M.count * 2
  return doubled
end
return M
"""

SCRIPT = """local tick = require("dbgmod.tick")
local scene = felt.Scene.create("DebugScene")
felt.Director.getInstance():replaceScene(scene)
scene:schedule(function() tick.tick() end, 0.1, "tick")
"""


class Client:
    """Content-Length framed JSON over a socket, every read bounded."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.buffer = b""
        self.seq = 0

    def request(self, command, arguments=None):
        self.seq += 1
        body = json.dumps({"seq": self.seq, "type": "request", "command": command,
                           "arguments": arguments or {}}).encode()
        self.sock.sendall(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        seq = self.seq
        return self.wait(lambda m: m.get("type") == "response" and m.get("request_seq") == seq)

    def wait(self, wanted):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            end = self.buffer.find(b"\r\n\r\n")
            if end >= 0:
                length = int(self.buffer[:end].split(b":")[1])
                if len(self.buffer) >= end + 4 + length:
                    message = json.loads(self.buffer[end + 4:end + 4 + length])
                    self.buffer = self.buffer[end + 4 + length:]
                    if wanted(message):
                        return message
                    continue
            data = self.sock.recv(65536)
            check(data, "the debugger closed the connection")
            self.buffer += data
        check(False, "no such message in time")

    def event(self, name):
        return self.wait(lambda m: m.get("type") == "event" and m.get("event") == name)


def start(env, name):
    folder = env.path(name, "script")
    os.makedirs(os.path.join(folder, "dbgmod"), exist_ok=True)
    with open(os.path.join(folder, "dbgmod", "tick.lua"), "w", encoding="utf-8") as f:
        f.write(MODULE)
    script = os.path.join(folder, "main.lua")
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    felt = subprocess.Popen([env.felt, "--settings", os.path.join(env.source, "settings", "dev.json"),
                             "--writable-dir", env.path(name, "writable"), "--debugger", "0",
                             "--script", script, "--seconds", "4"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = []
    port = None
    deadline = time.monotonic() + 15
    while port is None and time.monotonic() < deadline:
        line = felt.stdout.readline()
        if not line:
            break
        lines.append(line)
        found = re.search(r"debugger: listening on 127\.0\.0\.1:(\d+)", line)
        if found:
            port = int(found.group(1))
    check(port, "felt named no debugger port: %s" % "".join(lines))
    # The rest of the console, read as it comes so the pipe never fills.
    reader = threading.Thread(target=lambda: lines.extend(felt.stdout), daemon=True)
    reader.start()
    return felt, port, os.path.realpath(os.path.join(folder, "dbgmod", "tick.lua")), lines, reader


def finish(felt, reader, lines):
    try:
        code = felt.wait(timeout=20)
    except subprocess.TimeoutExpired:
        felt.kill()
        felt.wait()
        check(False, "felt did not end")
    reader.join(timeout=5)
    check(code == 0, "felt exited %s:\n%s" % (code, "".join(lines[-20:])))
    return "".join(lines)


def attach(port, path):
    client = Client(port)
    check(client.request("initialize", {"adapterID": "felt"})["success"], "initialize")
    client.event("initialized")
    answer = client.request("setBreakpoints", {"source": {"path": path}, "breakpoints": [{"line": 4}]})
    check(answer["body"]["breakpoints"][0]["verified"], "the breakpoint on the module's file was not taken")
    client.request("attach")
    client.request("configurationDone")
    return client


def stops_at_a_module_line(env):
    felt, port, path, lines, reader = start(env, "stops")
    client = attach(port, path)
    check(client.event("stopped")["body"]["reason"] == "breakpoint", "stopped at the breakpoint")
    frame = client.request("stackTrace", {"threadId": 1})["body"]["stackFrames"][0]
    check(frame["source"]["path"] == path and frame["line"] == 4, "top frame %s" % frame)
    check(frame["source"]["name"] == "dbgmod/tick.lua", "the chunk's name %s" % frame["source"])
    answer = client.request("evaluate", {"expression": "M.count * 10", "frameId": frame["id"]})
    check(answer["body"]["result"] == "10", "evaluate %s" % answer)
    client.request("setBreakpoints", {"source": {"path": path}, "breakpoints": []})
    client.request("continue", {"threadId": 1})
    client.request("disconnect")
    console = finish(felt, reader, lines)
    check("debugger: the client disconnected; the run goes on" in console, "the disconnect was logged")


def the_client_going_away_resumes(env):
    felt, port, path, lines, reader = start(env, "away")
    client = attach(port, path)
    client.event("stopped")
    client.sock.close()
    console = finish(felt, reader, lines)
    check("debugger: the client went away; the run goes on" in console, "the client's leaving was logged")


if __name__ == "__main__":
    main([("stops at a module line", stops_at_a_module_line),
          ("the client going away resumes the run", the_client_going_away_resumes)], parallel=True)
