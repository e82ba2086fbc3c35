#!/usr/bin/env python3
"""Writes a small starting corpus for each fuzz target into DIR/<target>/,
and DIR/frame_stream.dict: every message id as the four header bytes.

usage: fuzz/make_seeds.py DIR
The shell's own layouts and settings seed the targets that read them;
archives, frames and version files are built here.
"""
import io
import json
import pathlib
import re
import struct
import sys
import zipfile

REPO = pathlib.Path(__file__).resolve().parent.parent


def frame(msg_id, body):
    return struct.pack("<IIIIQI", 0x88, msg_id, 28 + len(body), 1, 0, 0) + body


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, data in entries:
            z.writestr(name, data)
    return out.getvalue()


def unix_entry(name, data, mode):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = mode << 16
    return info, data


def zip_infos(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for info, data in entries:
            z.writestr(info, data)
    return out.getvalue()


def message_ids():
    text = (REPO / "src/net/msg_ids.cpp").read_text()
    return [int(n) for n in re.findall(r"\{(\d+), \"", text)]


def seeds():
    layouts = sorted((REPO / "res").rglob("*.csb"))
    settings = sorted((REPO / "settings").glob("*.json")) + [REPO / "res/fonts/fonts.json"]
    manifest = {"module": "lobby", "version": "1.0.3", "packageSize": 4096,
                "sha256": "ab" * 32, "signature": "cd" * 64}
    sys_msg = b"\x0a\x05hello\x10\x02"  # Msg = "hello", Type = 2
    return {
        "json_round_trip": [p.read_bytes() for p in settings] +
                           [b'[1, -2.5e300, "\\u00e9", null, {"a": [true, false]}]', b'{"1": 2, "x": {}}'],
        "module_manifest": [json.dumps(manifest).encode()],
        "user_default": [b'{"music": "true", "volume": 80, "guest": false, "name": "\\u4e2d"}'],
        "layout_reader": [p.read_bytes() for p in layouts],
        "package_unpack": [
            zip_bytes([("lobby/main.lua", b"print('hi')\n" * 20), ("lobby/res/", b"")]),
            zip_bytes([("lobby/a.txt", b"a"), ("lobby/b/c.txt", b"bc")], zipfile.ZIP_STORED),
            zip_bytes([("lobby/../../escape.txt", b"x"), ("/abs.txt", b"y")]),
            zip_bytes([("lobby/a", b"file"), ("lobby/a/b", b"under a file")]),
            zip_infos([unix_entry("lobby/link", b"/etc/passwd", 0o120777),
                       unix_entry("lobby/run.sh", b"#!/bin/sh\n", 0o100755)]),
            zip_bytes([("lobby/big.bin", bytes(2 << 20))]),
        ],
        "proto_schema": [p.read_bytes() for p in sorted((REPO / "proto").glob("*.proto"))] +
                        [b'syntax = "proto2"; message A { optional A a = 1; optional group G = 2 { optional int32 x = 3; } }'],
        "proto_decode": [b"\x00\x00", b"\x01\x00\x08\x96\x01\x12\x03abc",
                         b"\xff\xff\x08\x01\x8a\x01\x04\x08\x02\x10\x03\xb3\x01\xb8\x01\x05\xb4\x01"],
        "frame_stream": [b"\x0f" + frame(1000041, sys_msg) + frame(1000034, b"\x08\x00\x10\x2a"),
                         b"\x00" + frame(1000004, b"\x08\x00")],
        "text_utils": [b"\x05\x10\x00%2e\x00http://cdn.example.com/icons/a%20b.png",
                       b"\x08\x0e\x01\x02@.\xe4\xb8\xad\xe6\x96\x87 name@mail.com"],
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1])
    for target, items in seeds().items():
        folder = root / target
        folder.mkdir(parents=True, exist_ok=True)
        for i, data in enumerate(items):
            (folder / f"seed-{i}").write_bytes(data)
    with open(root / "frame_stream.dict", "w") as out:
        for msg_id in message_ids():
            out.write("id_%d=\"%s\"\n" % (msg_id, "".join("\\x%02x" % b for b in struct.pack("<I", msg_id))))


if __name__ == "__main__":
    main()
