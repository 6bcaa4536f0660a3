#!/usr/bin/env python3
"""Writes the seeds of fuzz/corpus/ that are binary or long, from the file formats: record files
(signature 0xFC, each data byte 0xFC or 0xFE escaped by 0xFC, 0xFE after each record; integers
16-bit and reals 32-bit, little-endian), the calc collection entries, and the 35 lines of a
.SOLPARM block. Run from the project's top folder: python3 fuzz/make_seeds.py"""
import struct

CORPUS = "fuzz/corpus/"


def record_file(records):
    out = bytearray([0xFC])
    for r in records:
        for b in r:
            if b in (0xFC, 0xFE):
                out.append(0xFC)
            out.append(b)
        out.append(0xFE)
    return bytes(out)


def i2(*v):
    return struct.pack("<%dh" % len(v), *v)


def r4(*v):
    return struct.pack("<%df" % len(v), *v)


def text(s, n):
    return s.ljust(n)[:n].encode()


def calc_file(number, names, rows):
    """A calc data file: number, title and model, channel names, then time and values per record."""
    head = i2(len(names)) + b"".join(text(n, 16) for n in names)
    recs = [i2(1, number), text("FUZZ SEED", 80) + text("VARY", 16), head]
    recs += [r4(*row) for row in rows]
    return record_file(recs)


def collection_entry(names, rows, end=True):
    e = text("ENTRY", 8) + text("LABEL", 96) + i2(len(names)) + b"".join(text(n, 16) for n in names)
    for row in rows:
        e += r4(*row)
    if end:
        e += r4(-2.0e10, *([0.0] * len(names)))
    return e


def write(name, data):
    with open(CORPUS + name, "wb") as f:
        f.write(data)


# Calc 1 of the vary model: its two active species at 0, 10, 20 and 30 minutes, one time repeated
# where a continuation was appended.
vary = calc_file(1, ["A", "B", "RG"], [(0, 1.0, 0.5, 0), (10, 0.9, 0.55, 0), (20, 0.8, 0.6, 0),
                                       (20, 0.8, 0.61, 0), (30, 0.7, 0.65, 0)])
write("stored_calc/last_record", b"\x00" + vary)
write("stored_calc/at_time", b"\x02" + vary)
block = (b".TITLE\r\nFUZZ BLOCK\r\nA 1.0\r\nB 0.5\r\nKD 0.02\r\n.VARYCO\r\nL#KD\r\n0 0.01\r\n60 0.02\r\n"
         b"C#H\r\n0 100\r\n30 200\r\n#END\r\n.GETALO 1\r\n.INT\r\n.CONT\r\n.GET 1 10\r\n.NAME A AX\r\n.LBL2 LABEL\r\n"
         b".INT\r\n.NOVCO\r\n.SETDEF\r\n.LOGMAX\r\n.INTAPND 1\r\n.END\r\n")
write("calc_block/tables_and_stored", block + b"\x00" + vary)

o3 = calc_file(1, ["NO", "O3", "NO2"], [(0, 0.1, 0.0, 0.02), (60, 0.05, 0.04, 0.06), (120, 0.02, 0.08, 0.05)])


def plot_calc(prm, calc_list, modeling, calc, collection):
    return prm + b"\x00" + calc_list + b"\x00" + modeling + b"\x00" + struct.pack("<H", len(calc)) + calc + collection


write("plot_calc/calc_file", plot_calc(b"    1\r\n", b"Created by INT: 01/02/03 (04:05)\r\n.\r\n3  1\r\nRUN1    1\r\n"
                                       b"RUN2    1\r\n", b"", o3, b""))
write("plot_calc/collection",
      plot_calc(b"    2\r\n", b"HEADER\r\n.\r\nRUN1    1\r\nLOC=*SUB\\\r\nCDL \r\nRUN1    1\r\nRUN2  175\r\nNOCDL \r\n",
                b"CAL=\r\nEXT= \r\n", o3,
                collection_entry(["O3", "NO"], [(0, 0.0, 0.1), (30, 0.02, 0.08)]) +
                collection_entry(["O3"], [(0, 0.01), (60, 0.05)], end=False)))

# The built-in model's interval edges, and coefficients of a plain shape for the others.
edges = [0.295, 0.300, 0.305, 0.310, 0.315, 0.320, 0.325, 0.330, 0.335, 0.340, 0.345, 0.350, 0.355,
         0.360, 0.365, 0.370, 0.375, 0.380, 0.385, 0.390, 0.395, 0.400, 0.405, 0.410, 0.415, 0.420,
         0.430, 0.440, 0.450, 0.460, 0.470, 0.480, 0.490, 0.500, 0.510, 0.520, 0.530, 0.540, 0.550,
         0.560, 0.570, 0.580, 0.600, 0.620, 0.640, 0.660, 0.680, 0.700, 1.000]


def group(values, fmt):
    lines = []
    for k in range(7):
        lines.append("".join(fmt % v for v in values[7 * k:7 * (k + 1)]))
    return lines


lines = group(edges, "%11.3f") + group([1.0e17] * 48, "%11.3E") + group([0.5] * 48, "%11.3f")
lines += group([0.01] * 48, "%11.5f") + group([1.5] * 48, "%11.5f")
write("solparm/new_coefficients", ("\r\n".join(lines) + "\r\n").encode())
