#!/usr/bin/env python3
"""Generates the shell's own resources under res/: images, the buttons' bitmap
font, sprite sheets, layouts (JSON, see docs/layout-format.md), the loading
skeleton, the font config and the click and game sounds; and, beside res/,
the example modules' art (module_art.py).

Run from anywhere: python3 tools/resgen/generate.py [res-dir]
The output is committed; rerun after changing this script."""

import json
import math
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pixel_font import GLYPH_H, GLYPH_W, drawn_characters  # noqa: E402
from png import Canvas, text_width  # noqa: E402
import layouts  # noqa: E402
import module_art  # noqa: E402

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", "..", "res"))

WHITE = (255, 255, 255, 255)
DARK = (24, 28, 44, 255)


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, (bytes, bytearray)) else "w"
    with open(path, mode) as f:
        f.write(data)


def write_json(rel, obj):
    write(rel, json.dumps(obj, indent=1, sort_keys=False) + "\n")


def button(w, h, face, border, label=None):
    c = Canvas(w, h)
    c.panel(0, 0, w, h, h // 3, border, face, 4)
    c.rounded_rect(8, 6, w - 16, h // 3, h // 6, tuple(min(255, v + 40) for v in face[:3]) + (255,))
    if label:
        c.text_centered(label, 3, WHITE)
    return c


def title_image(text):
    scale = 3
    w = text_width(text, scale) + 40
    c = Canvas(w, 56)
    c.panel(0, 0, w, 56, 18, (120, 80, 20, 255), (236, 180, 60, 255), 3)
    c.text_centered(text, scale, (70, 40, 10, 255))
    return c


def backdrop(w, h, top, bottom, label=None, scale=8):
    c = Canvas(w, h)
    c.vertical_gradient(top, bottom)
    if label:
        c.text_centered(label, scale, WHITE)
    return c


def gen_images():
    titles = {"CPP": "CHANGE PASSWORD", "ETL": "EXIT LOBBY", "LgP": "LOGIN", "RAP": "REGISTER",
              "Not": "NOTICE", "Dro": "DROP", "Sun": "SERVICE UPDATE", "PN": "PLAY NOW"}
    for key, text in titles.items():
        write(f"Common/popup/tiltle_img_{key}.png", title_image(text).png())
    write("Common/popup/com_btn_org_n.png", button(220, 80, (240, 140, 30, 255), (150, 70, 10, 255)).png())
    write("Common/popup/com_btn_pre_n.png", button(220, 80, (140, 70, 200, 255), (70, 30, 110, 255)).png())
    write("Common/transparent.png", Canvas(4, 4).png())
    write("Game/gameBase/NewTips_btn_red_n.png", button(220, 80, (210, 50, 50, 255), (110, 20, 20, 255)).png())

    write("rcommon/newPopup/ui_button_yes.png", button(220, 80, (245, 200, 40, 255), (150, 100, 10, 255)).png())
    write("rcommon/newPopup/ui_button_no.png", button(220, 80, (60, 180, 80, 255), (20, 90, 40, 255)).png())
    # The middle slot's own image: purple, so a purple button keeps the layout's.
    write("rcommon/newPopup/ui_button_ok.png", button(220, 80, (150, 80, 210, 255), (70, 30, 110, 255)).png())
    for name, (w, h) in {"popup_bg_middle": (760, 480), "popup_bg_little": (600, 360)}.items():
        c = Canvas(w, h)
        c.panel(0, 0, w, h, 28, (200, 160, 70, 255), (30, 40, 70, 240), 6)
        write(f"rcommon/newPopup/{name}.png", c.png())
    close = Canvas(64, 64)
    close.circle(32, 32, 30, (120, 20, 20, 255))
    close.circle(32, 32, 26, (220, 60, 60, 255))
    close.text_centered("X", 5, WHITE)
    write("rcommon/newPopup/popup_btn_close.png", close.png())

    # Toast backgrounds: dark rounded bars stretched by their cap insets.
    for name, (w, h, r) in {"common_img_ts1": (70, 70, 22), "common_img_ts2": (80, 62, 19)}.items():
        c = Canvas(w, h)
        c.rounded_rect(0, 0, w, h, r, (0, 0, 0, 190))
        write(f"login/{name}.png", c.png())

    write("login/login_img_bg.png", backdrop(1334, 750, (20, 70, 50, 255), (5, 25, 20, 255)).png())
    write("login/login_img_logoBr.png", logo_badge("FELT", (250, 200, 60, 255)).png())
    # The logo scene's image: PNG data under the name the scene asks for
    # (the image loader goes by content, not by extension).
    write("login/logo.jpg", splash(logo_badge("FELT", (250, 200, 60, 255)), "CARD GAMES").png())
    for key, label, colour in EDITIONS:
        write(f"login/editions/{key}_logo.jpg",
              backdrop(1334, 750, colour, (0, 0, 10, 255), label, 12).png())
        write(f"login/editions/{key}_logoBr.png", logo_badge(label, colour).png())

    # Update scene and its failure panel.
    bar_bg = Canvas(900, 34)
    bar_bg.panel(0, 0, 900, 34, 16, (10, 10, 10, 255), (50, 50, 60, 255), 3)
    write("rloading/update_bar_bg.png", bar_bg.png())
    bar = Canvas(890, 24)
    bar.rounded_rect(0, 0, 890, 24, 11, (80, 210, 90, 255))
    write("rloading/update_bar.png", bar.png())
    fail = Canvas(700, 400)
    fail.panel(0, 0, 700, 400, 28, (200, 160, 70, 255), (30, 40, 70, 250), 6)
    write("rloading/fail_panel_bg.png", fail.png())
    write("rloading/fail_btn_link.png", button(300, 80, (60, 140, 220, 255), (20, 60, 110, 255)).png())

    # Keypad.
    for name, (w, h) in {"keyboard_bg": (400, 360), "keyboard_bg_portrait": (720, 420)}.items():
        c = Canvas(w, h)
        c.panel(0, 0, w, h, 20, (90, 90, 110, 255), (40, 40, 55, 245), 4)
        write(f"rcommon/rkeyboard/{name}.png", c.png())
    for d in range(10):
        write(f"rcommon/rkeyboard/key_{d}.png", button(110, 70, (90, 100, 130, 255), (30, 30, 50, 255), str(d)).png())
    write("rcommon/rkeyboard/key_del.png", button(110, 70, (170, 80, 60, 255), (70, 30, 20, 255), "DEL").png())

    # Marquee bar.
    pmd = Canvas(800, 50)
    pmd.rounded_rect(0, 0, 800, 50, 20, (0, 0, 0, 150))
    write("rcommon/pmd/pmd_bg.png", pmd.png())

    # Default avatars: the manager's own and the one scenes show.
    for rel, face in {"ranimation/head_portrait/head.png": (120, 130, 160, 255),
                      "Hall/base/default_head.png": (90, 150, 120, 255)}.items():
        head = Canvas(120, 120)
        head.circle(60, 60, 59, (40, 44, 60, 255))
        head.circle(60, 46, 24, face)
        head.circle(60, 108, 38, face)
        write(rel, head.png())

    # Masks for masked icons: a circle and a rounded square, 96 x 96 each.
    mask = Canvas(192, 96)
    mask.circle(48, 48, 47, WHITE)
    mask.rounded_rect(100, 4, 88, 88, 14, WHITE)
    write("images/ui/icon/icon_mask.png", mask.png())
    write_json("images/ui/icon/icon_mask.plist", {
        "texture": "icon_mask.png",
        "frames": {"circle_icon_mask.png": {"x": 0, "y": 0, "w": 96, "h": 96},
                   "rect_icon_mask.png": {"x": 96, "y": 0, "w": 96, "h": 96}}})


def splash(badge, tagline):
    """The logo scene's picture: the badge twice its size on a night-blue
    gradient, the tagline under it."""
    c = module_art.Art(1334, 750)
    c.vertical_gradient((16, 30, 80, 255), (0, 0, 14, 255))
    big = module_art.Art(badge.w * 2, badge.h * 2)
    for y in range(big.h):
        for x in range(big.w):
            i = ((y // 2) * badge.w + x // 2) * 4
            big.set(x, y, tuple(badge.px[i:i + 4]))
    c.paste(big, (1334 - big.w) // 2, 180)
    c.text_at(tagline, 4, (200, 210, 240, 255), 667, 180 + big.h + 60)
    return c


def logo_badge(label, colour):
    """The edition's name on a badge of its colour, the four suits under it."""
    w, h = max(text_width(label, 8) + 90, 330), 200
    c = module_art.Art(w, h)
    c.rounded_rect(0, 8, w, h - 8, 44, (0, 0, 0, 110))
    c.panel(0, 0, w, h - 8, 44, (255, 236, 170, 255), colour, 6)
    light = 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2] > 150
    ink, shade = (DARK, (255, 255, 255, 120)) if light else (WHITE, (30, 10, 10, 200))
    c.text_at(label, 8, ink, w / 2, 76, shadow=shade)
    pips = [("spade", DARK), ("heart", module_art.RED), ("club", DARK), ("diamond", module_art.RED)]
    size, gap = 34, 18
    x = (w - (len(pips) * size + (len(pips) - 1) * gap)) / 2
    for kind, ink in pips:
        c.circle(int(x + size / 2), 146, size // 2 + 8, (255, 250, 236, 255))
        module_art.suit(c, kind, x + 4, 146 - size / 2 + 4, size - 8, ink)
        x += size + gap
    return c


# Edition keys and their logo texts; the branding tables pick among these.
EDITIONS = [
    ("teenpatti", "TEEN PATTI", (170, 30, 60, 255)), ("rummy", "RUMMY", (30, 120, 200, 255)),
    ("poker", "POKER", (20, 130, 60, 255)), ("dragontiger", "DRAGON TIGER", (200, 90, 20, 255)),
    ("pokerwar", "POKER WAR", (90, 40, 160, 255)), ("treasure", "TREASURE", (180, 150, 20, 255)),
    ("royal", "ROYAL", (120, 20, 120, 255)), ("star", "STAR", (20, 150, 150, 255)),
]


def gen_bitmap_font():
    """The buttons' white bitmap font in the text form of the .fnt format."""
    scale, pad = 4, 2
    cell_w, cell_h = GLYPH_W * scale + pad * 2, GLYPH_H * scale + pad * 2
    chars = drawn_characters()
    cols = 16
    rows = (len(chars) + cols - 1) // cols
    atlas = Canvas(cols * cell_w, rows * cell_h)
    lines = [f'info face="common_btx_write" size={cell_h} bold=0 italic=0 unicode=1 padding=0,0,0,0',
             f"common lineHeight={cell_h + 4} base={cell_h} scaleW={atlas.w} scaleH={atlas.h} pages=1",
             'page id=0 file="common_btx_write.png"']
    entries = []
    for i, ch in enumerate(chars):
        x, y = (i % cols) * cell_w, (i // cols) * cell_h
        atlas.text(x + pad, y + pad, ch, scale, WHITE)
        entries.append((ord(ch), x, y))
        if ch.isalpha():
            entries.append((ord(ch.lower()), x, y))
    lines.append(f"chars count={len(entries)}")
    for code, x, y in sorted(entries):
        lines.append(f"char id={code} x={x} y={y} width={cell_w} height={cell_h} xoffset=0 yoffset=0 "
                     f"xadvance={cell_w - pad} page=0")
    write("rcommon/rfont/common_btx_write.png", atlas.png())
    write("rcommon/rfont/common_btx_write.fnt", "\n".join(lines) + "\n")


def gen_loading_skeleton():
    dots = Canvas(64, 32)
    dots.circle(16, 16, 14, (250, 200, 60, 255))
    dots.circle(48, 16, 8, (255, 255, 255, 220))
    write("ranimation/loading/loading.png", dots.png())
    write_json("ranimation/loading/loading.atlas", {
        "texture": "loading.png",
        "frames": {"dot_big": {"x": 0, "y": 0, "w": 32, "h": 32}, "dot_small": {"x": 32, "y": 0, "w": 32, "h": 32}}})
    bones = [{"name": "root"}]
    for i in range(8):
        a = 2 * math.pi * i / 8
        bones.append({"name": f"dot{i}", "parent": "root", "x": round(50 * math.cos(a), 2),
                      "y": round(50 * math.sin(a), 2), "attachment": "dot_big" if i % 2 == 0 else "dot_small"})
    write_json("ranimation/loading/loading.json", {
        "format": "felt-skeleton", "version": 1, "size": [140, 140], "bones": bones,
        "animations": {"loading": {"duration": 1.2, "timelines": [
            {"bone": "root", "property": "rotation",
             "keys": [{"time": 0, "value": 0}, {"time": 1.2, "value": -360}]}]}}})


def wav_tone(freq, seconds, rate=22050, volume=0.3):
    n = int(rate * seconds)
    samples = bytearray()
    for i in range(n):
        fade = min(1.0, (n - i) / (rate * 0.02))
        v = int(32767 * volume * fade * math.sin(2 * math.pi * freq * i / rate))
        samples += struct.pack("<h", v)
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(samples))
    return header + bytes(samples)


# The sound names the sound service plays ("sfx/" + name + ".mp3"). The data is
# WAV: the audio loader goes by content.
SOUNDS = ["poker/gongneng_btn", "poker/xingpaiquan", "poker/check", "poker/chouma_01", "poker/chouma_02",
          "poker/fanpai", "poker/fapai", "poker/fold", "poker/movechips", "gamebg", "teenPatti/pack",
          "teenPatti/see", "rummy/timewarn", "rummy/mopai", "teenPatti/rengchouma", "teenPatti/shouchouma",
          "daojishi", "lhd/fanpai_lhd", "lhd/lhdBg", "lhd/failure", "lhd/victory", "lhd/vs",
          "lhd/start_betting", "lhd/stop_betting"]


def gen_sounds():
    for i, name in enumerate(SOUNDS):
        music = name in ("gamebg", "lhd/lhdBg")
        write(f"sfx/{name}.mp3", wav_tone(330 + 40 * i, 1.0 if music else 0.08))


def main():
    gen_images()
    gen_bitmap_font()
    gen_loading_skeleton()
    gen_sounds()
    write_json("fonts/fonts.json", {
        "dirs": ["/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/noto/"],
        "latin": "DejaVuSans.ttf", "devanagari": "NotoSansDevanagari-Regular.ttf"})
    for rel, doc in layouts.all_layouts().items():
        write_json(rel, doc)
    # The example modules' art and the dev server's files sit beside res/.
    repo = os.path.dirname(ROOT)
    module_art.generate(os.path.join(repo, "modules"), os.path.join(repo, "tools", "devserver", "site"))


if __name__ == "__main__":
    main()
