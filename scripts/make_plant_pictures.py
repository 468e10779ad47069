#!/usr/bin/env python3
"""Makes the plain picture set of the demo plant: one small 24-bit BMP per picture name
the process pictures load, in demo/Pictures (the demo plant's picture folder).

Each picture is a framed box whose colour tells its state, so that a running demo shows
what changes; a plant replaces them with its own drawings of the same names. Names are
looked up without regard to case, so one file serves names that differ only in case.

Run from the source tree: python3 scripts/make_plant_pictures.py
"""
import os
import struct
import sys

SIZE = 32
GREY = (160, 160, 160)
GREEN = (40, 180, 60)
BLUE = (60, 110, 220)
RED = (210, 50, 40)
YELLOW = (230, 200, 40)

# The energy-recovery display and its frames: (name under the picture folder, colour).
HEATER_PICTURES = [
    ("heater/heatexchangercold", BLUE),
    ("heater/heatexchangerhot", RED),
    ("heater/heatexchangerOff", GREY),
    ("heater/flushvalve0", GREY),
    ("heater/flushvalve1", YELLOW),
    ("heater/flushvalve2", GREEN),
    ("heater/flow", BLUE),
    ("heater/flow1", GREEN),
    ("heater/pit_pump0", GREY),
    ("heater/main_pump0", GREY),
    ("heater/main_pump1", GREEN),
    ("heater/Water_pump0", GREY),
    ("heater/water_pump1", GREEN),
    ("heater/GreyWater_pump0", GREY),
    ("heater/greywater_pump1", GREEN),
    ("heater/Off", GREY),
    ("heater/on", GREEN),
    ("heater/man", YELLOW),
    ("heater/cleaning", BLUE),
    ("heater/Cleaning0", GREY),
    ("heater/Cleaning1", GREEN),
    ("heater/OutLetValve0", GREY),
    ("heater/outletvalve1", GREEN),
    ("heater/greyhotwaterpipe0", GREY),
    ("heater/greyhotwaterpipe1", RED),
    ("heater/pit-pump0", GREY),
    ("heater/pit-pump1", GREEN),
    ("heater/filterUnit0", GREY),
    ("heater/filterUnit1", GREEN),
    ("heater/FilterPipe0", GREY),
    ("heater/FilterPipe1", GREEN),
    ("heater/filter_flow_cleaning", BLUE),
    ("heater/filter_flow_cleaning_error", RED),
    ("heater/filtermotor0", GREY),
    ("heater/filtermotor1", GREEN),
    ("heater/filter1", BLUE),
    ("heater/filter2", YELLOW),
    ("heater/TankTopFilling0", GREY),
    ("heater/TankTopFilling1", BLUE),
    ("heater/TankCleaning0", GREY),
    ("heater/tankcleaning1", GREEN),
    ("heater/waterfilling0", GREY),
    ("heater/waterfilling1", GREEN),
    ("heater/filterservice", RED),
]

# Every list whose pictures this script makes.
PICTURE_LISTS = [HEATER_PICTURES]


def bmp_bytes(colour, size=SIZE):
    """A size x size 24-bit BMP: a black frame around the colour."""
    row_bytes = size * 3
    padding = (4 - row_bytes % 4) % 4
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            edge = x in (0, size - 1) or y in (0, size - 1)
            r, g, b = (0, 0, 0) if edge else colour
            pixels += bytes((b, g, r))
        pixels += b"\0" * padding
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "Pictures")
    if len(argv) > 1:
        root = argv[1]
    written = 0
    for pictures in PICTURE_LISTS:
        for name, colour in pictures:
            path = os.path.join(root, *name.split("/")) + ".bmp"
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(bmp_bytes(colour))
            written += 1
    print(f"{written} pictures in {os.path.normpath(root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
