#!/usr/bin/env python3
"""Draws the default theme's first-run pictures and location flags.

Writes theme/intro/images/instruction1.png .. instruction5.png and
theme/flags/48/br.png and fullscan.png. The pictures carry no text, so
every language shows the same ones. Standard library only:

    tools/intro-images/make-intro-images.py <theme directory>
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SCALE = 3  # samples per pixel along each axis


def hexcolour(text, alpha=255):
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


class Canvas:
    """An RGBA picture drawn with supersampled shapes, painted in order."""

    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.shapes = []
        self.background = background

    def add(self, inside, colour, box):
        self.shapes.append((inside, colour, box))

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.add(inside, colour, (x0, y0, x1, y1))

    def circle(self, cx, cy, r, colour, inner=0.0):
        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            return inner ** 2 <= d <= r ** 2
        self.add(inside, colour, (cx - r, cy - r, cx + r, cy + r))

    def arc(self, cx, cy, r, width, start, end, colour):
        """A ring segment between two angles in degrees (0 = right, counter-clockwise)."""
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r - width / 2 <= d <= r + width / 2):
                return False
            angle = math.degrees(math.atan2(cy - y, x - cx)) % 360
            return start <= angle <= end
        self.add(inside, colour, (cx - r - width, cy - r - width, cx + r + width, cy + r + width))

    def polygon(self, points, colour):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.add(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def line(self, x0, y0, x1, y1, width, colour):
        length = math.hypot(x1 - x0, y1 - y0) or 1.0
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], colour)

    def pixels(self):
        rows = []
        n = SCALE * SCALE
        for py in range(self.height):
            row = bytearray()
            active = [s for s in self.shapes if s[2][1] - 1 <= py + 1 and s[2][3] + 1 >= py]
            for px in range(self.width):
                here = [s for s in active if s[2][0] - 1 <= px + 1 and s[2][2] + 1 >= px]
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        x = px + (sx + 0.5) / SCALE
                        y = py + (sy + 0.5) / SCALE
                        r, g, b, a = self.background
                        a /= 255.0
                        for inside, colour, _ in here:
                            if inside(x, y):
                                ca = colour[3] / 255.0
                                out = ca + a * (1 - ca)
                                if out > 0:
                                    r = (colour[0] * ca + r * a * (1 - ca)) / out
                                    g = (colour[1] * ca + g * a * (1 - ca)) / out
                                    b = (colour[2] * ca + b * a * (1 - ca)) / out
                                a = out
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                alpha = acc[3] / n
                if alpha > 0:
                    row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                                  round(alpha * 255)))
                else:
                    row += b"\0\0\0\0"
            rows.append(bytes(row))
        return rows

    def save(self, path):
        raw = b"".join(b"\0" + row for row in self.pixels())

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                         chunk(b"IEND", b""))


PANEL = hexcolour("1A2233")
EDGE = hexcolour("3A4660")
LIGHT = hexcolour("E6EAF2")
ACCENT = hexcolour("2EA6D6")
DIM = hexcolour("8A94A8")
GREEN = hexcolour("3CC47C")
WIDTH, HEIGHT = 600, 300


def laptop(c, x, y):
    c.rect(x, y, x + 260, y + 160, EDGE, 10)
    c.rect(x + 10, y + 10, x + 250, y + 150, PANEL, 4)
    c.polygon([(x - 30, y + 170), (x + 290, y + 170), (x + 310, y + 195), (x - 50, y + 195)], EDGE)
    c.rect(x + 100, y + 178, x + 160, y + 186, DIM, 3)


def stick(c, x, y, colour=ACCENT):
    c.rect(x, y, x + 90, y + 36, colour, 8)
    c.rect(x + 90, y + 8, x + 120, y + 28, DIM, 2)
    c.rect(x + 100, y + 12, x + 106, y + 17, PANEL)
    c.rect(x + 100, y + 20, x + 106, y + 25, PANEL)
    c.circle(x + 18, y + 18, 5, LIGHT)


def arrow(c, x0, y, x1, colour=LIGHT):
    c.line(x0, y, x1 - 16, y, 6, colour)
    c.polygon([(x1, y), (x1 - 20, y - 14), (x1 - 20, y + 14)], colour)


def instruction1(c):
    # The tuner stick goes into a free USB port of the computer.
    laptop(c, 260, 50)
    c.rect(245, 205, 262, 225, DIM, 2)
    stick(c, 40, 197)
    arrow(c, 170, 215, 236)


def antenna(c, x, y):
    c.line(x, y + 110, x, y + 20, 6, LIGHT)
    for i, width in enumerate((90, 70, 50, 30)):
        c.line(x - width / 2, y + 20 + i * 22, x + width / 2, y + 20 + i * 22, 5, LIGHT)
    c.rect(x - 20, y + 108, x + 20, y + 120, DIM, 3)


def instruction2(c):
    # The antenna is plugged into the stick; the signal comes through the air.
    antenna(c, 110, 60)
    for r in (30, 50, 70):
        c.arc(110, 80, r, 6, 20, 70, ACCENT)
    c.line(110, 180, 110, 240, 5, DIM)
    c.line(110, 240, 330, 240, 5, DIM)
    stick(c, 340, 222)


def instruction3(c):
    # A location is chosen and the channel search runs.
    c.circle(150, 120, 60, ACCENT)
    c.polygon([(98, 150), (202, 150), (150, 240)], ACCENT)
    c.circle(150, 120, 24, PANEL)
    c.rect(280, 120, 560, 150, EDGE, 15)
    c.rect(284, 124, 460, 146, GREEN, 11)
    for i in range(4):
        c.rect(280 + i * 72, 180, 340 + i * 72, 220, PANEL if i == 3 else EDGE, 6)
        c.rect(292 + i * 72, 192, 328 + i * 72, 208, DIM if i == 3 else LIGHT, 3)


def instruction4(c):
    # Live TV: the picture with the channel bar below it.
    c.rect(90, 20, 510, 260, EDGE, 12)
    c.rect(102, 32, 498, 248, PANEL, 6)
    c.polygon([(270, 90), (270, 170), (340, 130)], LIGHT)
    c.rect(102, 200, 498, 248, hexcolour("0B0F17", 220))
    for i in range(5):
        c.rect(120 + i * 74, 210, 180 + i * 74, 238, ACCENT if i == 2 else EDGE, 5)
    c.rect(250, 262, 350, 280, EDGE, 4)


def instruction5(c):
    # The keyboard arrows and the remote control move through menus and channels.
    c.rect(60, 40, 180, 270, EDGE, 30)
    c.rect(70, 50, 170, 260, PANEL, 24)
    c.circle(120, 115, 38, EDGE)
    c.circle(120, 115, 14, ACCENT)
    for dx, dy in ((0, -26), (0, 26), (-26, 0), (26, 0)):
        c.circle(120 + dx, 115 + dy, 6, LIGHT)
    for row in range(3):
        for col in range(3):
            c.circle(92 + col * 28, 185 + row * 24, 8, DIM)
    keys = [(380, 70), (300, 150), (380, 150), (460, 150)]
    for i, (kx, ky) in enumerate(keys):
        c.rect(kx, ky, kx + 70, ky + 70, EDGE, 10)
        c.rect(kx + 4, ky + 4, kx + 66, ky + 62, PANEL, 8)
    c.polygon([(415, 88), (397, 118), (433, 118)], LIGHT)
    c.polygon([(397, 168), (433, 168), (415, 198)], LIGHT)
    c.polygon([(318, 185), (348, 167), (348, 203)], LIGHT)
    c.polygon([(512, 185), (482, 167), (482, 203)], LIGHT)


def brazil(c):
    c.rect(0, 0, 48, 34, hexcolour("009C3B"), 3)
    c.polygon([(24, 4), (44, 17), (24, 30), (4, 17)], hexcolour("FFDF00"))
    c.circle(24, 17, 8, hexcolour("002776"))
    c.arc(28, 26, 12, 2, 95, 155, hexcolour("FFFFFF"))


def fullscan(c):
    c.circle(24, 24, 22, PANEL)
    c.circle(24, 24, 22, ACCENT, inner=19.5)
    for r in (7, 12, 17):
        c.arc(24, 24, r, 2.2, 0, 360, hexcolour("2EA6D6", 150))
    c.polygon([(24, 24), (46, 14), (46, 24)], hexcolour("2EA6D6", 200))
    c.circle(24, 24, 3, LIGHT)


def main():
    theme = Path(sys.argv[1] if len(sys.argv) > 1 else "theme")
    drawings = [instruction1, instruction2, instruction3, instruction4, instruction5]
    for number, draw in enumerate(drawings, start=1):
        canvas = Canvas(WIDTH, HEIGHT)
        draw(canvas)
        canvas.save(theme / "intro" / "images" / f"instruction{number}.png")
    for name, draw, size in (("br.png", brazil, (48, 34)), ("fullscan.png", fullscan, (48, 48))):
        canvas = Canvas(*size)
        draw(canvas)
        canvas.save(theme / "flags" / "48" / name)


if __name__ == "__main__":
    main()
