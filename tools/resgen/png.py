"""RGBA canvases written as PNG with zlib only, plus the few drawing steps the
shell's artwork needs (fills, rounded panels, circles, gradients, pixel text)."""

import struct
import zlib

from pixel_font import GLYPH_H, GLYPH_W, glyph_rows


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(fill) * (w * h))

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            self.px[i:i + 4] = bytes(c)

    def fill_rect(self, x, y, w, h, c):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.w, x + w), min(self.h, y + h)
        if x1 <= x0:
            return
        row = bytes(c) * (x1 - x0)
        for yy in range(y0, y1):
            i = (yy * self.w + x0) * 4
            self.px[i:i + len(row)] = row

    def vertical_gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = tuple(int(top[k] + (bottom[k] - top[k]) * t) for k in range(4))
            self.fill_rect(0, y, self.w, 1, c)

    def rounded_rect(self, x, y, w, h, r, c):
        for yy in range(y, y + h):
            dy = 0
            if yy < y + r:
                dy = y + r - yy
            elif yy >= y + h - r:
                dy = yy - (y + h - r - 1)
            dx = 0
            if dy:
                dx = r - int((max(0, r * r - dy * dy)) ** 0.5)
            self.fill_rect(x + dx, yy, w - 2 * dx, 1, c)

    def panel(self, x, y, w, h, r, border, face, border_w=3):
        self.rounded_rect(x, y, w, h, r, border)
        self.rounded_rect(x + border_w, y + border_w, w - 2 * border_w, h - 2 * border_w,
                          max(0, r - border_w), face)

    def circle(self, cx, cy, r, c):
        for yy in range(cy - r, cy + r + 1):
            dy = yy - cy
            half = int((max(0, r * r - dy * dy)) ** 0.5)
            self.fill_rect(cx - half, yy, 2 * half + 1, 1, c)

    def text(self, x, y, s, scale, c):
        """Draws pixel text with its top-left corner at (x, y)."""
        for ch in s:
            rows = glyph_rows(ch)
            for ry, bits in enumerate(rows):
                for rx in range(GLYPH_W):
                    if bits & (1 << (GLYPH_W - 1 - rx)):
                        self.fill_rect(x + rx * scale, y + ry * scale, scale, scale, c)
            x += (GLYPH_W + 1) * scale

    def text_centered(self, s, scale, c, cy=None):
        tw = text_width(s, scale)
        th = GLYPH_H * scale
        cy = self.h // 2 if cy is None else cy
        self.text((self.w - tw) // 2, cy - th // 2, s, scale, c)

    def png(self):
        raw = bytearray()
        stride = self.w * 4
        for y in range(self.h):
            raw.append(0)
            raw += self.px[y * stride:(y + 1) * stride]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def text_width(s, scale):
    return max(0, len(s) * (GLYPH_W + 1) * scale - scale)
