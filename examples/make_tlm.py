#!/usr/bin/env python3
"""Makes EXPT1.TLM, a measured run to plot beside the example calculation.

No measurement of the example chamber exists, so this script makes one: it reads the calc data
file that `sh scripts/example.sh` leaves (build/example/CALC0001.CDT, calc 1: EXPT1) and writes
its O3, NO and NO2 as a TELMUSK run file with 5 % noise (a fixed seed, so the file is the same on
every run), in the form a chamber's data system leaves it:

- clock times DDHHMM: the run starts on day 15 at 09:30 (the lights on) and ends 360 minutes
  later at 15:30; the analysers record every 15 minutes from 09:15 to 15:45, so one point before
  the start and one after the end fall outside the run and KRT leaves them out;
- O3 from instrument 49, NO and NO2 from instrument 42 (instrument records 1 and 2);
- the O3 point at 12:00 flagged "?" (a calibration), the NO2 point at 13:00 missing (9.9999E9).

Usage: python3 examples/make_tlm.py build/example/CALC0001.CDT examples/EXPT1.TLM
"""
import random
import struct
import sys

START, END = 150930, 151530  # DDHHMM
SEED = 18
NOISE = 0.05
MISSING = 9.9999e9


def records(data):
    """The records of a SequentialBinaryFile, escapes removed."""
    if data[:1] != b"\xfc":
        raise SystemExit("not a record file")
    out, cur, i = [], bytearray(), 1
    while i < len(data):
        c = data[i]
        if c == 0xFE:
            out.append(bytes(cur))
            cur = bytearray()
        elif c == 0xFC:
            i += 1
            cur.append(data[i])
        else:
            cur.append(c)
        i += 1
    return out


def encode(recs):
    out = bytearray(b"\xfc")
    for r in recs:
        for c in r:
            if c in (0xFC, 0xFE):
                out.append(0xFC)
            out.append(c)
        out.append(0xFE)
    return bytes(out)


def clock(minutes_after_start):
    """The DDHHMM time so many minutes after the run's start."""
    day, hour, minute = START // 10000, START // 100 % 100, START % 100
    total = day * 1440 + hour * 60 + minute + minutes_after_start
    return total // 1440 * 10000 + total % 1440 // 60 * 100 + total % 60


def calc_profiles(path):
    recs = records(open(path, "rb").read())
    n = struct.unpack("<h", recs[2][:2])[0]
    names = [recs[2][2 + 16 * k: 18 + 16 * k].decode().strip() for k in range(n)]
    rows = [struct.unpack("<%df" % (n + 1), r[: 4 * (n + 1)]) for r in recs[3:]]
    return {name: [(row[0], row[k + 1]) for row in rows] for k, name in enumerate(names)}


def interpolate(profile, t):
    for (t0, v0), (t1, v1) in zip(profile, profile[1:]):
        if t0 <= t <= t1:
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return profile[0][1] if t < profile[0][0] else profile[-1][1]


def main():
    cdt, tlm = sys.argv[1], sys.argv[2]
    profiles = calc_profiles(cdt)
    rng = random.Random(SEED)
    minutes = list(range(-15, 376, 15))
    times = [clock(m) for m in minutes]

    parms = struct.pack("<ih", 0, 1) + b"EXPT1".ljust(16) + b"NOx 0.25 ppm + surrogate 5 ppmC".ljust(40)
    parms += b"EXAMPLE".ljust(8) + b"12/26/26".ljust(8)
    parms += struct.pack("<ihihh", START, 0, END, 0, 0) + struct.pack("<9f", *([0.0] * 9))
    channels = [("O3", 1, {clock(150): "?"}, {}), ("NO", 2, {}, {}), ("NO2", 2, {}, {clock(210)})]
    # NF, sides, NT, ND, NP, NI, then fields not used by the plot.
    parms += struct.pack("<8hfh", 0, 1, 1, len(channels), 0, 2, 0, 0, 0.0, 0)
    assert len(parms) == 150
    recs = [parms, struct.pack("<h%di" % len(times), len(times), *times)]
    for name, instrument, flags, missing in channels:
        values = []
        for m, t in zip(minutes, times):
            model = max(interpolate(profiles[name], m), 0.0)
            values.append(MISSING if t in missing else model * (1.0 + rng.gauss(0.0, NOISE)))
        flag_pairs = [(times.index(t) + 1, ord(c)) for t, c in flags.items()]
        # not used, instrument, side, time channel, not used, flags, not used, selection,
        # five not used, time form (clock times), not used, six reals, name
        head = struct.pack("<15h", 0, instrument, 1, 1, 0, len(flag_pairs), 0, 1, 0, 0, 0, 0, 0, 1, 0)
        head += struct.pack("<6f", *([0.0] * 6)) + name.encode().ljust(8)
        recs.append(head)
        recs.append(struct.pack("<%df" % len(values), *values))
        if flag_pairs:
            recs.append(b"".join(struct.pack("<hh", p, c) for p, c in flag_pairs))
    recs += [struct.pack("<h", 49), struct.pack("<h", 42)]
    open(tlm, "wb").write(encode(recs))


if __name__ == "__main__":
    main()
