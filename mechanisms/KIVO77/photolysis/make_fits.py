#!/usr/bin/env python3
"""Fits the zenith-angle forms of phot(Z) files to the photolysis rates of KIVO77's sets under the
built-in solar model, and writes the example phot(Z) file KIVO77.FZS beside this script.

Run it from anywhere, with no arguments:  python3 make_fits.py
For each set (the PHOTOLYSIS lines of ../KIVO77.mech and their *.dat files) it averages the cross
section x quantum yield over the solar model's 27 wavelength bins, as the model loader does, takes
J(cos Z) = sum over the bins of the model's photon flux (photons cm-2 min-1) times that average
(1/min), and fits on cos Z = 0.05 to 1:
    AB   J = P1 exp(-P2 / c)
    ABE  J = P1 exp(-P2 sqrt((1 + P3) / (c^2 + P3)))
    ABEF ABE for c >= P5, and ABE at P5 times (c / P5)^P4 below (P5 = the model's own 0.207812).
The file's data lines carry the ABEF fits; the AB and ABE fits follow as comments.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CZ0 = 0.207812

# The built-in solar model: interval edges (um), A, B, E, F per interval, and each interval's bin.
EDGES = [0.295, 0.300, 0.305, 0.310, 0.315, 0.320, 0.325, 0.330, 0.335, 0.340, 0.345, 0.350, 0.355,
         0.360, 0.365, 0.370, 0.375, 0.380, 0.385, 0.390, 0.395, 0.400, 0.405, 0.410, 0.415, 0.420,
         0.430, 0.440, 0.450, 0.460, 0.470, 0.480, 0.490, 0.500, 0.510, 0.520, 0.530, 0.540, 0.550,
         0.560, 0.570, 0.580, 0.600, 0.620, 0.640, 0.660, 0.680, 0.700, 1.000]
A = [4.71e16, 4.98e16, 6.13e16, 7.33e16, 7.54e16, 8.06e16, 1.04e17, 1.03e17, 9.68e16, 1e17, 9.75e16,
     1.08e17, 9.69e16, 1.05e17, 1.26e17, 1.12e17, 1.22e17, 9.96e16, 1.08e17, 1.1e17, 1.31e17, 1.56e17,
     1.73e17, 1.81e17, 1.81e17, 3.5e17, 3.54e17, 4.06e17, 4.6e17, 4.66e17, 4.72e17, 4.64e17, 4.62e17,
     4.8e17, 4.69e17, 4.75e17, 4.75e17, 4.66e17, 4.71e17, 4.75e17, 4.85e17, 9.8e17, 9.94e17, 9.83e17,
     1e18, 1.02e18, 1e18, 1.51e19]
B = [5.253, 3.037, 1.981, 1.354, 1.057, 0.896, 0.791, 0.722, 0.671, 0.634, 0.605, 0.578, 0.556, 0.533,
     0.513, 0.495, 0.476, 0.458, 0.443, 0.429, 0.414, 0.409, 0.394, 0.384, 0.372, 0.357, 0.339, 0.326,
     0.324, 0.312, 0.301, 0.292, 0.285, 0.290, 0.285, 0.282, 0.281, 0.278, 0.280, 0.279, 0.280, 0.273,
     0.273, 0.258, 0.251, 0.245, 0.236, 0.236]
E = [0.046, 0.044, 0.043, 0.035, 0.034, 0.034, 0.032, 0.030, 0.027, 0.025, 0.023, 0.020, 0.018, 0.016,
     0.015, 0.013, 0.011, 0.010, 0.009, 0.008, 0.007, 0.007, 0.005, 0.005, 0.004, 0.003, 0.002, 0.002,
     0.002, 0.001, 0.001] + [0.0] * 17
F = [2.0] * 5 + [1.8, 1.6] + [1.5] * 41
BIN = list(range(1, 12)) + [12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18] + list(range(19, 27)) + [27] * 15
BIN_EDGES = EDGES[:12] + [0.36, 0.37, 0.38, 0.39, 0.40, 0.41, 0.42] + EDGES[26:34] + [1.0]


def bin_flux(c):
    """The photon flux of each of the 27 bins at cos Z = c."""
    flux = [0.0] * 27
    for j in range(48):
        cc = max(c, CZ0)
        f = A[j] * math.exp(-B[j] * math.sqrt((1.0 + E[j]) / (cc * cc + E[j])))
        if c < CZ0:
            f *= (c / CZ0) ** F[j]
        flux[BIN[j] - 1] += f
    return flux


def integral(points, lo, hi):
    """The integral over lo..hi of the piecewise-linear function through the points (0 outside)."""
    s = 0.0
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        a, b = max(x1, lo), min(x2, hi)
        if b <= a or x2 <= x1:
            continue
        ya = y1 + (y2 - y1) * (a - x1) / (x2 - x1)
        yb = y1 + (y2 - y1) * (b - x1) / (x2 - x1)
        s += 0.5 * (ya + yb) * (b - a)
    return s


def sets():
    """(set name, points) of the mechanism's PHOTOLYSIS lines that read a FILE."""
    out = []
    with open(os.path.join(HERE, "..", "KIVO77.mech")) as f:
        for line in f:
            w = line.split("#")[0].split()
            if len(w) >= 5 and w[0] == "PHOTOLYSIS" and w[3] == "FILE":
                pts = []
                with open(os.path.join(HERE, "..", w[4])) as d:
                    for l in d:
                        if not l.startswith("#") and l.strip():
                            x, y = l.split()[:2]
                            pts.append((float(x), float(y)))
                out.append((w[1], pts))
    return out


def line_fit(xs, ys):
    """Least squares y = a + b x: (a, b)."""
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    b = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx
    return my - b * mx, b


def rms(form, cs, js):
    return math.sqrt(sum((form(c) / j - 1.0) ** 2 for c, j in zip(cs, js)) / len(cs))


def fit_abe(cs, js):
    """ABE by a search over P3 with P1, P2 from the line ln J = ln P1 - P2 g(c)."""
    best = None
    for k in range(0, 2001):
        p3 = k * 1.0e-4
        gs = [math.sqrt((1.0 + p3) / (c * c + p3)) for c in cs]
        a, b = line_fit(gs, [math.log(j) for j in js])
        p = (math.exp(a), -b, p3)
        err = rms(lambda c: abe(p, c), cs, js)
        if best is None or err < best[0]:
            best = (err, p)
    return best[1]


def abe(p, c):
    return p[0] * math.exp(-p[1] * math.sqrt((1.0 + p[2]) / (c * c + p[2])))


def main():
    cs = [0.05 + 0.01 * k for k in range(96)]
    flux = {c: bin_flux(c) for c in cs}
    lines = ["JZS LABEL  = KIVO77 SETS UNDER THE BUILT-IN SOLAR MODEL, J IN 1/MIN",
             "! Written by mechanisms/KIVO77/photolysis/make_fits.py: AB, ABE and ABEF fitted",
             "! to the rates of each set under the built-in solar model on cos Z = 0.05 to 1",
             "! (rms relative deviation in brackets). The ABEF fits are the data lines; the AB",
             "! and ABE fits follow as comments, with the method number (-2, -3) of each.",
             "OPT METHOD = ABEF"]
    notes = []
    for name, pts in sets():
        aqb = [integral(pts, lo, hi) / (hi - lo) for lo, hi in zip(BIN_EDGES, BIN_EDGES[1:])]
        js = [sum(f * q for f, q in zip(flux[c], aqb)) for c in cs]
        a, b = line_fit([1.0 / c for c in cs], [math.log(j) for j in js])
        ab = (math.exp(a), -b)
        e_ab = rms(lambda c: ab[0] * math.exp(-ab[1] / c), cs, js)
        high = [(c, j) for c, j in zip(cs, js) if c >= CZ0]
        p = fit_abe([c for c, _ in high], [j for _, j in high])
        low = [(c, j) for c, j in zip(cs, js) if c < CZ0]
        x = [math.log(c / CZ0) for c, _ in low]
        y = [math.log(j / abe(p, CZ0)) for _, j in low]
        p4 = sum(u * v for u, v in zip(x, y)) / sum(u * u for u in x)
        abef = lambda c: abe(p, c) if c >= CZ0 else abe(p, CZ0) * (c / CZ0) ** p4
        pe = fit_abe(cs, js)
        lines.append("%-8s %12.5E %10.5f %10.6f %10.5f %10.6f" % (name, p[0], p[1], p[2], p4, CZ0))
        notes.append("! ABEF %-8s (%.1E)" % (name, rms(abef, cs, js)))
        notes.append("! AB   %-8s %12.5E %10.5f 0 0 0 -2   (%.1E)" % (name, ab[0], ab[1], e_ab))
        notes.append("! ABE  %-8s %12.5E %10.5f %10.6f 0 0 -3   (%.1E)" %
                     (name, pe[0], pe[1], pe[2], rms(lambda c: abe(pe, c), cs, js)))
    assert all(len(l) <= 80 for l in lines + notes)
    with open(os.path.join(HERE, "KIVO77.FZS"), "w", newline="\r\n") as f:
        for l in lines + notes:
            f.write(l + "\n")


if __name__ == "__main__":
    main()
