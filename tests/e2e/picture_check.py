#!/usr/bin/env python3
"""Compares a window screenshot (XWD) with a replay frame (PNG), standard library only.

    picture_check.py SHOT.xwd FRAME.png
    picture_check.py --save SHOT.xwd OUT.png     (the screenshot as a PNG, to look at)

The window must show the frame scaled by the largest whole multiple that fits, centred, with
black borders. Exit 0 when every pixel matches; 1 with the first difference otherwise.
"""
import struct
import sys
import zlib


def read_xwd(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError("short XWD file")
    fields = struct.unpack(">25I", data[:100])
    header_size = fields[0]
    width, height = fields[4], fields[5]
    byte_order = fields[7]  # 0: least significant byte first
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    masks = fields[14:17]
    colours = fields[19]
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported XWD depth {bits_per_pixel}")
    start = header_size + 12 * colours
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + (y + 1) * bytes_per_line]
        row = []
        for x in range(width):
            value = int.from_bytes(line[x * step : (x + 1) * step], order)
            row.append(tuple((value & m) >> s for m, s in zip(masks, shifts)))
        rows.append(row)
    return width, height, rows


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if depth != 8 or interlace != 0 or colour_type not in (0, 2, 3, 6):
        raise ValueError("unsupported PNG layout")
    channels = {0: 1, 2: 3, 3: 1, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 255
        previous = line
        if colour_type == 3:
            rows.append([palette[v] for v in line])
        elif colour_type == 0:
            rows.append([(v, v, v) for v in line])
        else:
            rows.append([tuple(line[x * channels : x * channels + 3]) for x in range(width)])
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--save":
        write_png(sys.argv[3], *read_xwd(sys.argv[2]))
        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, shot = read_xwd(sys.argv[1])
    frame_width, frame_height, frame = read_png(sys.argv[2])
    scale = max(1, min(width // frame_width, height // frame_height))
    left = (width - frame_width * scale) // 2
    top = (height - frame_height * scale) // 2
    for y in range(height):
        for x in range(width):
            fx, fy = (x - left) // scale, (y - top) // scale
            inside = x >= left and y >= top and fx < frame_width and fy < frame_height
            want = frame[fy][fx] if inside else (0, 0, 0)
            if shot[y][x] != want:
                where = f"frame pixel ({fx}, {fy})" if inside else "border"
                print(f"window {width}x{height} (scale {scale}, offset {left},{top}): pixel "
                      f"({x}, {y}) is {shot[y][x]}, want {want} ({where})")
                return 1
    print(f"window {width}x{height} matches the frame at scale {scale}, offset {left},{top}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
