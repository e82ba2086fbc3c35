"""Draws the artwork of the example modules under modules/ (login, main, hall):
the login table and buttons, the lobby's bars, game tiles and panels, the
Dragon Tiger table, cards and chips, and the dev server's avatar. Called by
generate.py; its output is committed. Text on the images is limited to names
and figures that never need translating; captions are labels in the Lua."""

import math
import os

from png import Canvas, text_width

WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
GOLD = (246, 196, 64, 255)
GOLD_DARK = (150, 98, 20, 255)
RED = (206, 32, 44, 255)
INK = (28, 28, 36, 255)


class Art(Canvas):
    """A canvas with alpha blending and the shapes the modules' art needs."""

    def blend_span(self, x0, x1, y, c):
        if y < 0 or y >= self.h:
            return
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        if x1 <= x0:
            return
        a = c[3] / 255.0
        if a >= 1.0:
            self.fill_rect(x0, y, x1 - x0, 1, c)
            return
        px = self.px
        for x in range(x0, x1):
            i = (y * self.w + x) * 4
            da = px[i + 3] / 255.0
            oa = a + da * (1 - a)
            if oa <= 0:
                continue
            for k in range(3):
                px[i + k] = int((c[k] * a + px[i + k] * da * (1 - a)) / oa)
            px[i + 3] = int(oa * 255)

    def ellipse(self, cx, cy, rx, ry, c):
        for yy in range(int(cy - ry), int(cy + ry) + 1):
            dy = (yy - cy) / ry
            if abs(dy) > 1:
                continue
            half = rx * math.sqrt(1 - dy * dy)
            self.blend_span(cx - half, cx + half + 1, yy, c)

    def ring(self, cx, cy, r, width, c):
        for yy in range(int(cy - r), int(cy + r) + 1):
            dy = yy - cy
            outer = math.sqrt(max(0, r * r - dy * dy))
            ri = r - width
            if abs(dy) < ri:
                inner = math.sqrt(ri * ri - dy * dy)
                self.blend_span(cx - outer, cx - inner, yy, c)
                self.blend_span(cx + inner, cx + outer + 1, yy, c)
            else:
                self.blend_span(cx - outer, cx + outer + 1, yy, c)

    def ellipse_gradient(self, cx, cy, rx, ry, inner, outer):
        for yy in range(int(cy - ry), int(cy + ry) + 1):
            dy = (yy - cy) / ry
            if abs(dy) > 1:
                continue
            half = rx * math.sqrt(1 - dy * dy)
            # A few bands per row give a soft radial look at little cost.
            steps = 6
            for s in range(steps):
                f0, f1 = s / steps, (s + 1) / steps
                t = math.sqrt(dy * dy + (f1 * f1) * (1 - dy * dy))
                c = tuple(int(inner[k] + (outer[k] - inner[k]) * min(1, t)) for k in range(4))
                self.blend_span(cx - half * f1, cx - half * f0 + 1, yy, c)
                self.blend_span(cx + half * f0, cx + half * f1 + 1, yy, c)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for yy in range(int(min(ys)), int(max(ys)) + 1):
            y = yy + 0.5
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for j in range(0, len(xs) - 1, 2):
                self.blend_span(xs[j], xs[j + 1] + 1, yy, c)

    def glossy_rect(self, x, y, w, h, r, face, border):
        self.rounded_rect(x, y, w, h, r, border)
        self.rounded_rect(x + 3, y + 3, w - 6, h - 6, max(0, r - 3), face)
        light = tuple(min(255, v + 55) for v in face[:3]) + (150,)
        top = Art(w - 16, (h - 6) // 2)
        top.rounded_rect(0, 0, top.w, top.h, max(0, r - 6), light)
        self.paste(top, x + 8, y + 6)

    def paste(self, other, ox, oy):
        for yy in range(other.h):
            row = yy * other.w * 4
            x = 0
            while x < other.w:
                a = other.px[row + x * 4 + 3]
                if a == 0:
                    x += 1
                    continue
                c = tuple(other.px[row + x * 4:row + x * 4 + 4])
                self.blend_span(ox + x, ox + x + 1, oy + yy, c)
                x += 1

    def text_at(self, s, scale, c, cx, cy, shadow=None):
        tw = text_width(s, scale)
        x, y = int(cx - tw / 2), int(cy - 7 * scale / 2)
        if shadow:
            self.text(x + max(1, scale // 2), y + max(1, scale // 2), s, scale, shadow)
        self.text(x, y, s, scale, c)


# Suits, drawn in a box of size s with its top-left at (x, y).
def suit(art, kind, x, y, s, c):
    cx = x + s / 2
    if kind == "diamond":
        art.polygon([(cx, y), (x + s * 0.9, y + s / 2), (cx, y + s), (x + s * 0.1, y + s / 2)], c)
    elif kind == "heart":
        r = s * 0.26
        art.ellipse(cx - r * 0.95, y + r + s * 0.05, r, r, c)
        art.ellipse(cx + r * 0.95, y + r + s * 0.05, r, r, c)
        art.polygon([(x + s * 0.03, y + r * 1.35), (x + s * 0.97, y + r * 1.35), (cx, y + s)], c)
    elif kind == "spade":
        r = s * 0.24
        art.polygon([(cx, y), (x + s * 0.95, y + s * 0.55), (x + s * 0.05, y + s * 0.55)], c)
        art.ellipse(cx - r, y + s * 0.58, r, r * 0.9, c)
        art.ellipse(cx + r, y + s * 0.58, r, r * 0.9, c)
        art.polygon([(cx, y + s * 0.55), (cx + s * 0.18, y + s), (cx - s * 0.18, y + s)], c)
    elif kind == "club":
        r = s * 0.22
        art.ellipse(cx, y + r, r, r, c)
        art.ellipse(cx - r * 1.1, y + s * 0.52, r, r, c)
        art.ellipse(cx + r * 1.1, y + s * 0.52, r, r, c)
        art.polygon([(cx, y + s * 0.4), (cx + s * 0.18, y + s), (cx - s * 0.18, y + s)], c)


def card(w, h, back=False, rank=None, kind=None):
    c = Art(w, h)
    c.rounded_rect(0, 0, w, h, w // 10, (120, 120, 130, 255))
    if back:
        c.rounded_rect(2, 2, w - 4, h - 4, w // 10 - 2, WHITE)
        c.rounded_rect(6, 6, w - 12, h - 12, w // 12, (150, 20, 40, 255))
        for i in range(-h, w, 12):
            for t in range(0, h, 2):
                if 8 <= i + t < w - 8 and 8 <= t < h - 8:
                    c.blend_span(i + t, i + t + 2, t, (210, 60, 80, 255))
                    c.blend_span(w - (i + t) - 2, w - (i + t), t, (210, 60, 80, 255))
        c.ring(w // 2, h // 2, w // 4, 4, GOLD)
    else:
        c.rounded_rect(2, 2, w - 4, h - 4, w // 10 - 2, (252, 250, 244, 255))
        if rank:
            col = RED if kind in ("heart", "diamond") else INK
            c.text(8, 8, rank, 3, col)
            suit(c, kind, 8, 34, 20, col)
            suit(c, kind, w // 2 - w // 5, h // 2 - w // 5 + 10, w * 2 // 5, col)
    return c


def chip(d, face, label):
    c = Art(d, d)
    r = d // 2
    c.ellipse(r, r + 2, r - 1, r - 1, (0, 0, 0, 90))
    c.ellipse(r, r, r - 2, r - 2, face)
    for i in range(8):
        a = i * math.pi / 4
        px, py = r + (r - 8) * math.cos(a), r + (r - 8) * math.sin(a)
        c.ellipse(px, py, d / 14, d / 14, WHITE)
    c.ring(r, r, r - 13, 3, (255, 255, 255, 200))
    inner = tuple(max(0, v - 30) for v in face[:3]) + (255,)
    c.ellipse(r, r, r - 16, r - 16, inner)
    scale = 3 if text_width(label, 3) <= d * 0.5 else 2
    c.text_at(label, scale, WHITE, r, r + 1, shadow=(0, 0, 0, 160))
    return c


def coin(d):
    c = Art(d, d)
    r = d / 2
    c.ellipse(r, r, r - 1, r - 1, GOLD_DARK)
    c.ellipse(r, r - 1, r - 3, r - 3, GOLD)
    c.ring(r, r - 1, r * 0.68, max(2, d // 16), (214, 150, 30, 255))
    c.ellipse(r - r * 0.3, r - r * 0.35, r * 0.22, r * 0.14, (255, 240, 180, 220))
    return c


def felt_table(w, h):
    """The login scene's table: a wooden rim, green felt, cards and chips."""
    c = Art(w, h)
    cx, cy = w / 2, h / 2 + 10
    c.ellipse(cx, cy + 14, w / 2 - 6, h / 2 - 24, (0, 0, 0, 110))
    c.ellipse_gradient(cx, cy, w / 2 - 10, h / 2 - 30, (150, 90, 40, 255), (70, 36, 14, 255))
    c.ellipse_gradient(cx, cy, w / 2 - 44, h / 2 - 62, (40, 150, 80, 255), (12, 80, 40, 255))
    c.ring(cx, cy, 1, 1, GOLD)
    # The gold line inside the felt, drawn as a thin ellipse band.
    for t in range(3):
        rx, ry = w / 2 - 70 - t, h / 2 - 88 - t
        for yy in range(int(cy - ry), int(cy + ry) + 1):
            dy = (yy - cy) / ry
            if abs(dy) > 1:
                continue
            half = rx * math.sqrt(1 - dy * dy)
            c.blend_span(cx - half - 1, cx - half + 1, yy, (230, 190, 80, 180))
            c.blend_span(cx + half - 1, cx + half + 1, yy, (230, 190, 80, 180))
    fan = [("A", "spade"), ("K", "heart"), ("Q", "club"), ("J", "diamond"), ("10", "heart")]
    for i, (rank, kind) in enumerate(fan):
        c.paste(card(96, 134, rank=rank, kind=kind), int(cx - 250 + i * 58), int(cy - 70 - abs(i - 2) * 8))
    for j, (face, label) in enumerate([((200, 40, 40, 255), "100"), ((40, 90, 200, 255), "500"),
                                       ((30, 150, 70, 255), "1K")]):
        for k in range(3):
            c.paste(chip(72, face, label), int(cx + 130 + j * 62), int(cy - 10 - k * 8))
    return c


def backdrop(w, h, top, bottom, glows=()):
    c = Art(w, h)
    c.vertical_gradient(top, bottom)
    for gx, gy, gr, col in glows:
        c.ellipse(gx, gy, gr, gr * 0.6, col)
    return c


def icon_button(d, face, draw):
    c = Art(d, d)
    r = d / 2
    c.ellipse(r, r + 3, r - 2, r - 2, (0, 0, 0, 100))
    c.ellipse(r, r, r - 3, r - 3, GOLD)
    c.ellipse(r, r, r - 7, r - 7, face)
    c.ellipse(r, r * 0.62, r * 0.62, r * 0.3, tuple(min(255, v + 50) for v in face[:3]) + (90,))
    draw(c, r)
    return c


def gear(c, r):
    for i in range(8):
        a = i * math.pi / 4
        c.ellipse(r + r * 0.42 * math.cos(a), r + r * 0.42 * math.sin(a), r * 0.13, r * 0.13, WHITE)
    c.ellipse(r, r, r * 0.4, r * 0.4, WHITE)
    c.ellipse(r, r, r * 0.17, r * 0.17, (70, 80, 110, 255))


def bag(c, r):
    c.ring(r, r * 0.72, r * 0.24, 5, WHITE)
    c.rounded_rect(int(r * 0.5), int(r * 0.75), int(r), int(r * 0.75), 8, WHITE)
    c.text_at("$", 3, (200, 120, 20, 255), r, r * 1.12)


def door(c, r):
    c.rounded_rect(int(r * 0.55), int(r * 0.5), int(r * 0.55), int(r), 4, WHITE)
    c.polygon([(r * 1.05, r * 0.85), (r * 1.5, r), (r * 1.05, r * 1.15)], WHITE)
    c.fill_rect(int(r * 0.8), int(r * 0.93), int(r * 0.3), int(r * 0.14), WHITE)


def person(c, r, col=WHITE):
    c.ellipse(r, r * 0.72, r * 0.3, r * 0.3, col)
    c.ellipse(r, r * 1.45, r * 0.55, r * 0.42, col)


def phone(c, r, col=WHITE):
    c.rounded_rect(int(r * 0.62), int(r * 0.35), int(r * 0.76), int(r * 1.3), 6, col)
    c.rounded_rect(int(r * 0.72), int(r * 0.5), int(r * 0.56), int(r * 0.9), 3, (40, 120, 60, 255))
    c.ellipse(r, r * 1.52, r * 0.07, r * 0.07, (40, 120, 60, 255))


def wide_button(w, h, face, border, icon=None):
    c = Art(w, h)
    c.rounded_rect(2, 6, w - 4, h - 6, h // 2 - 2, (0, 0, 0, 90))
    c.glossy_rect(0, 0, w, h - 6, (h - 6) // 2, face, border)
    if icon:
        sub = Art(h - 18, h - 18)
        icon(sub, sub.w / 2)
        c.paste(sub, 20, 6)
    return c


def panel(w, h, title_band=True):
    c = Art(w, h)
    c.rounded_rect(0, 0, w, h, 30, (200, 150, 60, 255))
    c.rounded_rect(5, 5, w - 10, h - 10, 26, (62, 34, 90, 255))
    c.rounded_rect(14, 14, w - 28, h - 28, 20, (38, 22, 62, 255))
    if title_band:
        c.rounded_rect(w // 2 - 170, 0, 340, 62, 24, (200, 150, 60, 255))
        c.rounded_rect(w // 2 - 164, 4, 328, 54, 20, (120, 40, 130, 255))
    return c


def game_tile(title, sub, top, bottom, draw):
    w, h = 230, 310
    c = Art(w, h)
    c.rounded_rect(0, 6, w, h - 6, 26, (0, 0, 0, 110))
    c.rounded_rect(0, 0, w, h - 8, 26, GOLD)
    inner = Art(w - 10, h - 18)
    inner.vertical_gradient(top, bottom)
    mask = Art(inner.w, inner.h)
    mask.rounded_rect(0, 0, inner.w, inner.h, 22, WHITE)
    for i in range(0, len(inner.px), 4):
        inner.px[i + 3] = mask.px[i + 3]
    c.paste(inner, 5, 5)
    draw(c, w / 2, 120)
    c.rounded_rect(10, h - 92, w - 20, 70, 16, (0, 0, 0, 120))
    scale = next(s for s in (4, 3, 2) if text_width(title, s) < w - 30 or s == 2)
    c.text_at(title, scale, WHITE, w / 2, h - 66, shadow=(0, 0, 0, 200))
    if sub:
        c.text_at(sub, 2, GOLD, w / 2, h - 36)
    return c


def draw_cards_fan(ranks):
    def draw(c, cx, cy):
        for i, (rank, kind) in enumerate(ranks):
            c.paste(card(74, 104, rank=rank, kind=kind), int(cx - 80 + i * 42), int(cy - 62 + abs(i - 1) * 6))
    return draw


def draw_badge(letter_left, letter_right, col_left, col_right):
    def draw(c, cx, cy):
        c.ellipse(cx - 44, cy, 46, 46, col_left)
        c.ellipse(cx + 44, cy, 46, 46, col_right)
        c.ring(cx - 44, cy, 46, 4, GOLD)
        c.ring(cx + 44, cy, 46, 4, GOLD)
        c.text_at(letter_left, 6, WHITE, cx - 44, cy, shadow=(0, 0, 0, 150))
        c.text_at(letter_right, 6, WHITE, cx + 44, cy, shadow=(0, 0, 0, 150))
    return draw


def draw_chest(c, cx, cy):
    c.rounded_rect(int(cx - 70), int(cy - 20), 140, 80, 10, (140, 80, 30, 255))
    c.rounded_rect(int(cx - 74), int(cy - 56), 148, 44, 18, (170, 100, 40, 255))
    c.fill_rect(int(cx - 74), int(cy - 16), 148, 8, GOLD)
    c.rounded_rect(int(cx - 14), int(cy - 24), 28, 34, 6, GOLD)
    for i in range(5):
        c.paste(coin(34), int(cx - 80 + i * 30), int(cy + 48 - (i % 2) * 10))


def draw_chips(c, cx, cy):
    for j, face in enumerate([(200, 40, 40, 255), (40, 90, 200, 255), (30, 150, 70, 255)]):
        for k in range(4):
            c.paste(chip(64, face, ""), int(cx - 100 + j * 68), int(cy - k * 9))


def bet_area(w, h, face, label, odds):
    c = Art(w, h)
    c.rounded_rect(0, 0, w, h, 26, (240, 200, 90, 200))
    c.rounded_rect(4, 4, w - 8, h - 8, 22, face)
    c.text_at(label, 5, (255, 255, 255, 120), w / 2, h / 2 - 10)
    c.text_at(odds, 3, (255, 240, 200, 200), w / 2, h - 30)
    return c


def gen_login(root):
    def out(rel, art):
        write(os.path.join(root, "login", rel), art)

    out("login/login_img_bg2.png", felt_table(900, 440))
    decl = Art(540, 44)
    decl.rounded_rect(0, 0, 540, 44, 20, (0, 0, 0, 140))
    decl.text_at("18+  PLAY RESPONSIBLY", 3, (230, 230, 230, 255), 270, 22)
    out("login/login_img_apl1.png", decl)
    out("llogin/img/btn_guest.png",
        wide_button(380, 110, (250, 170, 30, 255), (150, 80, 10, 255), lambda c, r: person(c, r)))
    out("llogin/img/btn_phone.png",
        wide_button(380, 110, (40, 170, 80, 255), (10, 90, 40, 255), lambda c, r: phone(c, r)))
    out("llogin/img/btn_confirm.png", wide_button(300, 92, (250, 170, 30, 255), (150, 80, 10, 255)))
    out("llogin/img/btn_code.png", wide_button(190, 80, (50, 120, 220, 255), (20, 50, 120, 255)))
    field = Art(440, 72)
    field.rounded_rect(0, 0, 440, 72, 20, (150, 120, 200, 255))
    field.rounded_rect(3, 3, 434, 66, 18, (20, 12, 36, 255))
    out("llogin/img/input_bg.png", field)
    for on in (True, False):
        box = Art(40, 40)
        box.rounded_rect(0, 0, 40, 40, 8, GOLD)
        box.rounded_rect(4, 4, 32, 32, 6, (30, 20, 40, 255))
        if on:
            box.polygon([(8, 20), (14, 14), (18, 20), (30, 8), (34, 14), (18, 32)], (90, 220, 100, 255))
        out(f"llogin/img/check_{'on' if on else 'off'}.png", box)
    out("llogin/img/panel_bg.png", panel(720, 500))
    for i, (rank, kind) in enumerate([("A", "spade"), ("K", "heart")]):
        out(f"llogin/img/deco_card{i + 1}.png", card(120, 168, rank=rank, kind=kind))


def gen_main(root):
    def out(rel, art):
        write(os.path.join(root, "main", rel), art)

    out("lmain/img/hall_bg.png", backdrop(1334, 750, (70, 24, 96, 255), (14, 8, 40, 255),
                                          [(667, 330, 520, (140, 60, 170, 70)), (180, 600, 260, (60, 40, 160, 60)),
                                           (1150, 560, 300, (160, 40, 120, 50))]))
    bar = Art(1334, 100)
    bar.vertical_gradient((40, 14, 60, 240), (20, 8, 34, 240))
    bar.fill_rect(0, 96, 1334, 4, GOLD)
    out("lmain/img/top_bar.png", bar)
    bottom = Art(1334, 120)
    bottom.vertical_gradient((20, 8, 34, 230), (44, 16, 64, 250))
    bottom.fill_rect(0, 0, 1334, 4, GOLD)
    out("lmain/img/bottom_bar.png", bottom)
    frame = Art(116, 116)
    frame.ring(58, 58, 57, 7, GOLD)
    frame.ring(58, 58, 50, 2, GOLD_DARK)
    out("lmain/img/avatar_frame.png", frame)
    out("lmain/img/coin.png", coin(52))
    pill = Art(300, 60)
    pill.rounded_rect(0, 0, 300, 60, 30, (200, 150, 60, 255))
    pill.rounded_rect(3, 3, 294, 54, 27, (16, 8, 26, 255))
    out("lmain/img/coin_bar.png", pill)
    add = Art(50, 50)
    add.ellipse(25, 25, 24, 24, (20, 110, 40, 255))
    add.ellipse(25, 25, 21, 21, (60, 200, 90, 255))
    add.fill_rect(13, 22, 24, 6, WHITE)
    add.fill_rect(22, 13, 6, 24, WHITE)
    out("lmain/img/btn_add.png", add)
    out("lmain/img/btn_shop.png", icon_button(96, (230, 120, 20, 255), bag))
    out("lmain/img/btn_settings.png", icon_button(96, (70, 80, 110, 255), gear))
    out("lmain/img/btn_logout.png", icon_button(96, (170, 40, 60, 255), door))
    out("lmain/img/panel_bg.png", panel(720, 480))
    for on in (True, False):
        t = Art(120, 56)
        t.rounded_rect(0, 0, 120, 56, 28, (60, 190, 90, 255) if on else (90, 80, 100, 255))
        t.ellipse(92 if on else 28, 28, 22, 22, WHITE)
        out(f"lmain/img/toggle_{'on' if on else 'off'}.png", t)
    out("lmain/img/btn_choice.png", wide_button(200, 72, (110, 60, 170, 255), (50, 20, 80, 255)))
    out("lmain/img/btn_choice_on.png", wide_button(200, 72, (250, 170, 30, 255), (150, 80, 10, 255)))
    out("lmain/img/btn_close.png", icon_button(64, (190, 40, 50, 255),
                                                lambda c, r: c.text_at("X", 4, WHITE, r, r)))
    out("lmain/shop/img/shop_bg.png", panel(980, 600))
    tile = Art(270, 180)
    tile.rounded_rect(0, 0, 270, 180, 20, GOLD)
    tile.rounded_rect(4, 4, 262, 172, 17, (90, 40, 120, 255))
    tile.rounded_rect(4, 122, 262, 54, 17, (40, 150, 70, 255))
    for i in range(4):
        tile.paste(coin(44), 70 + i * 26, 40 + (i % 2) * 10)
    out("lmain/shop/img/price_tile.png", tile)
    out("lmain/shop/img/btn_pay.png", wide_button(220, 72, (50, 120, 220, 255), (20, 50, 120, 255)))
    out("lmain/shop/img/btn_pay_on.png", wide_button(220, 72, (250, 170, 30, 255), (150, 80, 10, 255)))


def gen_lobby_extras(root):
    """The lobby's sign-in, mail and account buttons, the sign-in's day tiles
    and the mail rows."""
    def out(rel, art):
        write(os.path.join(root, "main", rel), art)

    def calendar(c, r):
        c.rounded_rect(int(r * 0.5), int(r * 0.55), int(r), int(r * 0.9), 6, WHITE)
        c.fill_rect(int(r * 0.5), int(r * 0.55), int(r), int(r * 0.25), (220, 60, 60, 255))
        c.text_at("7", 3, (60, 40, 90, 255), r, r * 1.15)

    def envelope(c, r):
        c.rounded_rect(int(r * 0.45), int(r * 0.65), int(r * 1.1), int(r * 0.75), 4, WHITE)
        c.polygon([(r * 0.45, r * 0.65), (r * 1.55, r * 0.65), (r, r * 1.1)], (200, 190, 220, 255))

    def ledger(c, r):
        c.rounded_rect(int(r * 0.55), int(r * 0.45), int(r * 0.9), int(r * 1.1), 6, WHITE)
        for k in range(3):
            c.fill_rect(int(r * 0.7), int(r * (0.7 + k * 0.28)), int(r * 0.6), 4, (90, 80, 120, 255))

    out("lmain/img/btn_signin.png", icon_button(96, (200, 80, 40, 255), calendar))
    out("lmain/img/btn_mail.png", icon_button(96, (40, 120, 200, 255), envelope))
    out("lmain/img/btn_records.png", icon_button(96, (40, 150, 90, 255), ledger))
    tile = Art(84, 120)
    tile.rounded_rect(0, 0, 84, 120, 14, GOLD)
    tile.rounded_rect(3, 3, 78, 114, 12, (90, 40, 120, 255))
    tile.paste(coin(30), 27, 44)
    out("lmain/img/day_tile.png", tile)
    row = Art(600, 52)
    row.rounded_rect(0, 0, 600, 52, 14, (255, 255, 255, 40))
    out("lmain/img/mail_row.png", row)
    badge = Art(30, 30)
    badge.ellipse(15, 15, 14, 14, (230, 40, 40, 255))
    out("lmain/img/badge.png", badge)


def gen_hall(root):
    def out(rel, art):
        write(os.path.join(root, "hall", rel), art)

    tiles = {
        1005: ("TEEN PATTI", "3 CARDS", (200, 50, 90, 255), (90, 10, 40, 255),
               draw_cards_fan([("A", "heart"), ("A", "spade"), ("A", "diamond")])),
        1004: ("RUMMY", "4 GAMES", (40, 120, 210, 255), (10, 40, 110, 255),
               draw_cards_fan([("7", "club"), ("8", "club"), ("9", "club")])),
        1007: ("TREASURE", "LUCKY DRAW", (200, 150, 30, 255), (110, 60, 10, 255), draw_chest),
        1009: ("DRAGON TIGER", "LIVE", (230, 90, 20, 255), (110, 20, 10, 255),
               draw_badge("D", "T", (40, 90, 200, 255), (220, 120, 20, 255))),
        1003: ("POKER", "HOLD'EM", (30, 150, 80, 255), (10, 60, 30, 255), draw_chips),
        1011: ("POKER WAR", "BATTLE", (120, 60, 200, 255), (40, 10, 90, 255),
               draw_cards_fan([("K", "spade"), ("Q", "heart"), ("J", "club")])),
    }
    for gid, (title, sub, top, bottom, draw) in tiles.items():
        out(f"hall/img/game_{gid}.png", game_tile(title, sub, top, bottom, draw))
    # The rummy tile's rooms: one tile a variant.
    rooms = {
        1004: ("POINTS", "13 CARDS", (40, 120, 210, 255), (10, 40, 110, 255),
               draw_cards_fan([("7", "club"), ("8", "club"), ("9", "club")])),
        1006: ("POOL", "101 POINTS", (30, 150, 150, 255), (8, 60, 70, 255),
               draw_cards_fan([("5", "heart"), ("5", "spade"), ("5", "diamond")])),
        1008: ("DEALS", "2 DEALS", (200, 110, 30, 255), (100, 40, 10, 255),
               draw_cards_fan([("J", "heart"), ("Q", "heart"), ("K", "heart")])),
        1010: ("10 CARD", "QUICK GAME", (150, 60, 190, 255), (50, 15, 90, 255),
               draw_cards_fan([("10", "spade"), ("10", "heart"), ("10", "club")])),
    }
    for gid, (title, sub, top, bottom, draw) in rooms.items():
        out(f"hall/img/rummy_{gid}.png", game_tile(title, sub, top, bottom, draw))

    table = Art(1334, 750)
    table.vertical_gradient((110, 14, 26, 255), (44, 4, 10, 255))
    table.ellipse(667, 900, 900, 620, (150, 30, 40, 120))
    table.ellipse(667, 960, 820, 560, (60, 6, 14, 90))
    for y in range(0, 750, 8):
        for x in range((y // 8 % 2) * 8, 1334, 16):
            table.blend_span(x, x + 2, y, (255, 255, 255, 8))
    out("lhd/img/table_bg.png", table)
    out("lhd/img/area_dragon.png", bet_area(400, 230, (30, 70, 170, 200), "DRAGON", "1:1"))
    out("lhd/img/area_tie.png", bet_area(300, 230, (20, 120, 60, 200), "TIE", "8:1"))
    out("lhd/img/area_tiger.png", bet_area(400, 230, (190, 90, 20, 200), "TIGER", "1:1"))
    glow = Art(400, 230)
    glow.rounded_rect(0, 0, 400, 230, 26, (255, 240, 140, 255))
    glow.rounded_rect(8, 8, 384, 214, 20, (255, 240, 140, 60))
    out("lhd/img/area_glow.png", glow)
    out("lhd/img/card_front.png", card(110, 154))
    out("lhd/img/card_back.png", card(110, 154, back=True))
    for kind in ("spade", "heart", "club", "diamond"):
        s = Art(40, 40)
        suit(s, kind, 0, 0, 40, RED if kind in ("heart", "diamond") else INK)
        out(f"lhd/img/suit_{kind}.png", s)
    for value, face in [(10, (90, 90, 100, 255)), (50, (40, 90, 200, 255)), (100, (200, 40, 40, 255)),
                        (500, (30, 150, 70, 255)), (1000, (140, 50, 170, 255))]:
        out(f"lhd/img/chip_{value}.png", chip(88, face, "1K" if value == 1000 else str(value)))
    sel = Art(104, 104)
    sel.ring(52, 52, 51, 6, (255, 240, 140, 255))
    out("lhd/img/chip_sel.png", sel)
    clock = Art(110, 110)
    clock.ellipse(55, 57, 52, 52, (0, 0, 0, 120))
    clock.ellipse(55, 55, 52, 52, GOLD)
    clock.ellipse(55, 55, 45, 45, (30, 16, 40, 255))
    out("lhd/img/clock.png", clock)
    back = icon_button(80, (90, 40, 60, 255),
                       lambda c, r: c.polygon([(r * 0.55, r), (r * 1.2, r * 0.55), (r * 1.2, r * 1.45)], WHITE))
    out("lhd/img/btn_back.png", back)
    banner = Art(660, 140)
    banner.rounded_rect(0, 0, 660, 140, 40, GOLD)
    banner.rounded_rect(6, 6, 648, 128, 34, (120, 20, 30, 235))
    out("lhd/img/banner.png", banner)
    for name, col, letter in [("dragon", (40, 90, 200, 255), "D"), ("tiger", (220, 120, 20, 255), "T"),
                              ("tie", (30, 150, 70, 255), "=")]:
        dot = Art(30, 30)
        dot.ellipse(15, 15, 14, 14, WHITE)
        dot.ellipse(15, 15, 12, 12, col)
        dot.text_at(letter, 2, WHITE, 15, 15)
        out(f"lhd/img/dot_{name}.png", dot)
        badge = Art(150, 150)
        badge.ellipse(75, 78, 72, 72, (0, 0, 0, 110))
        badge.ellipse(75, 75, 72, 72, GOLD)
        badge.ellipse(75, 75, 64, 64, col)
        badge.text_at(letter, 10, WHITE, 75, 75, shadow=(0, 0, 0, 150))
        if name != "tie":
            out(f"lhd/img/badge_{name}.png", badge)
    road = Art(640, 44)
    road.rounded_rect(0, 0, 640, 44, 20, (0, 0, 0, 140))
    out("lhd/img/road_bg.png", road)


def poker_table(w, h, felt_top, felt_bottom):
    """A turn-based game's table: a dark room, a wooden oval rim, the felt."""
    c = Art(w, h)
    c.vertical_gradient((36, 20, 50, 255), (14, 8, 22, 255))
    cx, cy = w / 2, h / 2 + 20
    c.ellipse(cx, cy + 18, w * 0.43, h * 0.36, (0, 0, 0, 120))
    c.ellipse_gradient(cx, cy, w * 0.43, h * 0.35, (150, 90, 40, 255), (70, 36, 14, 255))
    c.ellipse_gradient(cx, cy, w * 0.43 - 30, h * 0.35 - 30, felt_top, felt_bottom)
    for t in range(2):
        rx, ry = w * 0.43 - 52 - t, h * 0.35 - 52 - t
        for yy in range(int(cy - ry), int(cy + ry) + 1):
            dy = (yy - cy) / ry
            if abs(dy) > 1:
                continue
            half = rx * math.sqrt(1 - dy * dy)
            c.blend_span(cx - half - 1, cx - half + 1, yy, (230, 190, 80, 160))
            c.blend_span(cx + half - 1, cx + half + 1, yy, (230, 190, 80, 160))
    return c


def seat_plate(w, h):
    c = Art(w, h)
    c.rounded_rect(0, 4, w, h - 4, 18, (0, 0, 0, 110))
    c.rounded_rect(0, 0, w, h - 4, 18, GOLD)
    c.rounded_rect(3, 3, w - 6, h - 10, 15, (40, 24, 60, 235))
    return c


def gen_tables(root):
    """The other tables' art: Teen Patti's felt, seats, action buttons and
    pot, Hold'em's and Rummy's felt, Poker War's table and areas, the treasure draw's chest and panel, beside the Dragon Tiger cards and chips
    they share."""
    def out(rel, art):
        write(os.path.join(root, "hall", rel), art)

    out("tp/img/table_bg.png", poker_table(1334, 750, (170, 40, 60, 255), (90, 14, 30, 255)))
    out("rummy/img/table_bg.png", poker_table(1334, 750, (40, 100, 180, 255), (12, 40, 100, 255)))
    board = Art(270, 300)
    board.rounded_rect(0, 0, 270, 300, 22, (200, 150, 60, 255))
    board.rounded_rect(4, 4, 262, 292, 19, (10, 24, 60, 235))
    board.rounded_rect(12, 12, 246, 52, 14, (30, 60, 130, 255))
    out("rummy/img/board.png", board)
    out("holdem/img/table_bg.png", poker_table(1334, 750, (40, 150, 80, 255), (12, 70, 36, 255)))
    out("tp/img/seat.png", seat_plate(200, 92))
    glow = Art(212, 104)
    glow.rounded_rect(0, 0, 212, 104, 24, (255, 240, 140, 255))
    glow.rounded_rect(5, 5, 202, 94, 20, (255, 240, 140, 40))
    out("tp/img/seat_turn.png", glow)
    for name, face, border in [("red", (200, 50, 50, 255), (120, 20, 20, 255)),
                               ("green", (40, 160, 80, 255), (15, 80, 35, 255)),
                               ("blue", (50, 110, 210, 255), (20, 50, 120, 255)),
                               ("gold", (235, 170, 40, 255), (140, 90, 10, 255))]:
        out(f"tp/img/btn_{name}.png", wide_button(170, 70, face, border))
    pot = Art(220, 56)
    pot.rounded_rect(0, 0, 220, 56, 28, (0, 0, 0, 150))
    pot.paste(coin(40), 10, 8)
    out("tp/img/pot.png", pot)
    out("tp/img/chip.png", chip(44, (200, 40, 40, 255), ""))
    face = Art(64, 64)
    face.ellipse(32, 34, 30, 30, (0, 0, 0, 90))
    face.ellipse(32, 32, 30, 30, (255, 210, 60, 255))
    face.ellipse(22, 26, 4, 6, INK)
    face.ellipse(42, 26, 4, 6, INK)
    for t in range(12):
        a = math.pi * (0.15 + 0.7 * t / 11)
        face.ellipse(32 - 16 * math.cos(a), 38 + 12 * math.sin(a), 2.5, 2.5, INK)
    out("tp/img/emoji.png", face)

    out("treasure/img/bg.png", backdrop(1334, 750, (90, 40, 20, 255), (30, 10, 6, 255),
                                        [(480, 380, 420, (230, 160, 40, 60)), (1100, 200, 300, (200, 120, 30, 40))]))
    out("treasure/img/card.png", panel(640, 430, title_band=False))
    chest = Art(200, 150)
    draw_chest(chest, 100, 80)
    out("treasure/img/chest.png", chest)
    bar = Art(460, 20)
    bar.rounded_rect(0, 0, 460, 20, 10, GOLD)
    out("treasure/img/bar_fill.png", bar)

    table = Art(1334, 750)
    table.vertical_gradient((50, 18, 90, 255), (16, 6, 36, 255))
    table.ellipse(667, 900, 900, 620, (110, 50, 170, 110))
    table.ellipse(667, 960, 820, 560, (30, 8, 60, 90))
    for y in range(0, 750, 8):
        for x in range((y // 8 % 2) * 8, 1334, 16):
            table.blend_span(x, x + 2, y, (255, 255, 255, 8))
    out("pw/img/table_bg.png", table)
    out("pw/img/area_red.png", bet_area(400, 230, (180, 30, 40, 200), "RED", "1:1"))
    out("pw/img/area_lucky.png", bet_area(300, 230, (200, 140, 20, 200), "LUCKY", "UP TO 10:1"))
    out("pw/img/area_black.png", bet_area(400, 230, (30, 30, 40, 220), "BLACK", "1:1"))
    for name, col, letter in [("red", (200, 40, 40, 255), "R"), ("black", (30, 30, 40, 255), "B"),
                              ("tie", (30, 150, 70, 255), "=")]:
        dot = Art(30, 30)
        dot.ellipse(15, 15, 14, 14, WHITE)
        dot.ellipse(15, 15, 12, 12, col)
        dot.text_at(letter, 2, WHITE, 15, 15)
        out(f"pw/img/dot_{name}.png", dot)


def gen_avatar(root):
    head = Art(120, 120)
    head.ellipse(60, 60, 59, 59, (40, 120, 190, 255))
    head.ellipse(60, 48, 25, 25, (255, 220, 180, 255))
    head.ellipse(60, 34, 27, 15, (60, 40, 30, 255))
    head.ellipse(60, 112, 40, 34, (230, 80, 60, 255))
    write(os.path.join(root, "avatar", "10001.png"), head)


def write(path, art):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(art.png())


def generate(modules_root, site_root):
    gen_login(modules_root)
    gen_main(modules_root)
    gen_lobby_extras(modules_root)
    gen_hall(modules_root)
    gen_tables(modules_root)
    gen_avatar(site_root)
