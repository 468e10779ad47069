#!/usr/bin/env python3
"""Makes the demo plant's pictures of the plant utilities as plain 24-bit BMP files.

The program loads its pictures by name from the picture folder; these are simple
stand-ins with the names the windows ask for, drawn from rectangles and circles.
Usage: scripts/make_plant_pictures.py [folder]   (default: demo/Pictures)
"""
import os
import struct
import sys

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (160, 160, 160)
DARK = (90, 90, 90)
RED = (220, 0, 0)
YELLOW = (250, 220, 0)
GREEN = (0, 170, 0)
BLUE = (40, 110, 220)
ORANGE = (250, 140, 0)


def rect(x0, y0, x1, y1, colour):
    return ("rect", x0, y0, x1, y1, colour)


def circle(cx, cy, r, colour):
    return ("circle", cx, cy, r, colour)


def tank(level, liquid, mark=None):
    """A day tank 56 x 120 filled to `level` (0..1), with an optional mark at the top."""
    shapes = [rect(4, 4, 52, 116, BLACK), rect(6, 6, 50, 114, WHITE)]
    top = int(114 - level * 108)
    shapes.append(rect(6, top, 50, 114, liquid))
    if mark:
        shapes.append(rect(18, 10, 38, 24, mark))
    return shapes


def pump(body, extra=None):
    shapes = [circle(24, 24, 20, BLACK), circle(24, 24, 17, body), rect(20, 2, 28, 10, DARK)]
    if extra:
        shapes.append(circle(24, 24, 7, extra))
    return shapes


def light(lit, large):
    w, h = (60, 140) if large else (36, 90)
    r = w // 2 - 6
    colours = {"rod": RED, "gul": YELLOW, "gronn": GREEN}
    shapes = [rect(2, 2, w - 2, h - 2, BLACK)]
    for k, name in enumerate(("rod", "gul", "gronn")):
        cy = h // 6 + k * h // 3
        shapes.append(circle(w // 2, cy, r, colours[name] if name == lit else DARK))
    return w, h, shapes


# The day-tank window's pictures and the tank plant view's.
TANK_PICTURES = [
    ("dagtankok", 56, 120, tank(0.7, BLUE)),
    ("dagtankHL", 56, 120, tank(0.45, BLUE, YELLOW)),
    ("dagtankHHL", 56, 120, tank(1.0, BLUE, RED)),
    ("dagtankLL", 56, 120, tank(0.1, BLUE, RED)),
    ("dagtankTimeout", 56, 120, tank(0.3, BLUE, ORANGE)),
    ("Full_stop_skilt", 48, 48, [circle(24, 24, 22, RED), rect(8, 20, 40, 28, WHITE)]),
    ("advarsel_skilt", 48, 48, [rect(4, 4, 44, 44, YELLOW), rect(21, 10, 27, 32, BLACK), rect(21, 36, 27, 42, BLACK)]),
    ("pumpeAv", 48, 48, pump(GREY)),
    ("pumpeAvLL", 48, 48, pump(GREY, RED)),
    ("pumpePaa", 48, 48, pump(GREEN)),
    ("pumpePaa2", 48, 48, pump(GREEN, YELLOW)),
    ("position", 12, 10, [rect(0, 3, 12, 7, BLACK), rect(0, 0, 4, 10, RED)]),
] + [
    ("trafikk_%s%d" % (lit, size),) + light(lit, size == 1)
    for lit in ("gul", "rod", "gronn")
    for size in (0, 1)
]

# The energy-recovery display and its frames, under the picture folder's "heater"
# folder: a black frame around the colour of the state.
H_GREY = (160, 160, 160)
H_GREEN = (40, 180, 60)
H_BLUE = (60, 110, 220)
H_RED = (210, 50, 40)
H_YELLOW = (230, 200, 40)
HEATER_COLOURS = [
    ("heater/heatexchangercold", H_BLUE),
    ("heater/heatexchangerhot", H_RED),
    ("heater/heatexchangerOff", H_GREY),
    ("heater/flushvalve0", H_GREY),
    ("heater/flushvalve1", H_YELLOW),
    ("heater/flushvalve2", H_GREEN),
    ("heater/flow", H_BLUE),
    ("heater/flow1", H_GREEN),
    ("heater/pit_pump0", H_GREY),
    ("heater/main_pump0", H_GREY),
    ("heater/main_pump1", H_GREEN),
    ("heater/Water_pump0", H_GREY),
    ("heater/water_pump1", H_GREEN),
    ("heater/GreyWater_pump0", H_GREY),
    ("heater/greywater_pump1", H_GREEN),
    ("heater/Off", H_GREY),
    ("heater/on", H_GREEN),
    ("heater/man", H_YELLOW),
    ("heater/cleaning", H_BLUE),
    ("heater/Cleaning0", H_GREY),
    ("heater/Cleaning1", H_GREEN),
    ("heater/OutLetValve0", H_GREY),
    ("heater/outletvalve1", H_GREEN),
    ("heater/greyhotwaterpipe0", H_GREY),
    ("heater/greyhotwaterpipe1", H_RED),
    ("heater/pit-pump0", H_GREY),
    ("heater/pit-pump1", H_GREEN),
    ("heater/filterUnit0", H_GREY),
    ("heater/filterUnit1", H_GREEN),
    ("heater/FilterPipe0", H_GREY),
    ("heater/FilterPipe1", H_GREEN),
    ("heater/filter_flow_cleaning", H_BLUE),
    ("heater/filter_flow_cleaning_error", H_RED),
    ("heater/filtermotor0", H_GREY),
    ("heater/filtermotor1", H_GREEN),
    ("heater/filter1", H_BLUE),
    ("heater/filter2", H_YELLOW),
    ("heater/TankTopFilling0", H_GREY),
    ("heater/TankTopFilling1", H_BLUE),
    ("heater/TankCleaning0", H_GREY),
    ("heater/tankcleaning1", H_GREEN),
    ("heater/waterfilling0", H_GREY),
    ("heater/waterfilling1", H_GREEN),
    ("heater/filterservice", H_RED),
]

HEATER_PICTURES = [(name, 32, 32, [rect(0, 0, 32, 32, BLACK), rect(1, 1, 31, 31, colour)])
                   for name, colour in HEATER_COLOURS]

PICTURE_LISTS = [TANK_PICTURES, HEATER_PICTURES]


def pixel(shapes, x, y):
    colour = WHITE
    for shape in shapes:
        if shape[0] == "rect":
            _, x0, y0, x1, y1, c = shape
            if x0 <= x < x1 and y0 <= y < y1:
                colour = c
        else:
            _, cx, cy, r, c = shape
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                colour = c
    return colour


def write_bmp(path, width, height, shapes):
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(shapes, x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        rows.append(bytes(row))
    body = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "demo", "Pictures")
    os.makedirs(folder, exist_ok=True)
    for pictures in PICTURE_LISTS:
        for name, width, height, shapes in pictures:
            path = os.path.join(folder, *name.split("/")) + ".bmp"
            os.makedirs(os.path.dirname(path), exist_ok=True)
            write_bmp(path, width, height, shapes)


if __name__ == "__main__":
    main()
