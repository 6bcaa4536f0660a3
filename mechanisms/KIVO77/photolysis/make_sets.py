#!/usr/bin/env python3
"""Derives the absorption cross-section x quantum-yield sets of KIVO77 from the published data files.

Run once with the folder holding the data (photolysis/ of the project's reference data):
    python3 make_sets.py /path/to/data/photolysis
It writes one <SET>.dat per photolysis set beside this script: lines of a wavelength in
micrometres and the product of cross section and quantum yield in cm2, on the union of the
wavelengths of the cross-section and yield tables, linear in between. Binned cross sections are
placed at their bin centres. Each file's header names its sources and the assumptions made.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def numeric_rows(path, ncols):
    """Rows of at least ncols numbers; header and text lines are skipped."""
    rows = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.replace(",", " ").split()
            if len(parts) < ncols:
                continue
            try:
                rows.append([float(p) for p in parts[:ncols]])
            except ValueError:
                continue
    return rows


def interp(xs, ys, x, below, above):
    """Piecewise-linear value at x; outside the table the given constants (None: the end value)."""
    if x < xs[0]:
        return ys[0] if below is None else below
    if x > xs[-1]:
        return ys[-1] if above is None else above
    for i in range(1, len(xs)):
        if x <= xs[i]:
            if xs[i] == xs[i - 1]:
                return ys[i]
            return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1])
    return ys[-1]


def product(sigma, phi, below, above):
    """sigma x phi on the union grid within the cross-section range; sigma as (nm, cm2) pairs."""
    sx = [p[0] for p in sigma]
    sy = [p[1] for p in sigma]
    # A yield point within 0.01 nm of a cross-section point adds nothing but a rounding twin.
    extra = {p[0] for p in phi if sx[0] <= p[0] <= sx[-1] and min(abs(p[0] - x) for x in sx) > 0.01}
    grid = sorted(set(sx) | extra)
    px = [p[0] for p in phi]
    py = [p[1] for p in phi]
    return [(x, interp(sx, sy, x, 0.0, 0.0) * interp(px, py, x, below, above)) for x in grid]


def write(name, header, points):
    with open(os.path.join(HERE, name + ".dat"), "w") as f:
        for line in header:
            f.write("# " + line + "\n")
        f.write("# wavelength (um)  cross section x quantum yield (cm2)\n")
        for nm, v in points:
            f.write("%.5f  %.6e\n" % (nm / 1000.0, max(v, 0.0)))


def binned(rows, lo, hi, col, scale):
    return [((r[lo] + r[hi]) / 2.0, r[col] * scale) for r in rows]


def main(data):
    tuv = os.path.join(data, "tuv")
    e20 = 1.0e-20

    # NO2 -> NO + O: JPL 2006 cross sections at 294 K (bins), JPL 2011 yields at 298 K.
    no2 = binned(numeric_rows(os.path.join(tuv, "DATAE1/NO2/NO2_jpl2006.abs"), 4), 0, 1, 3, e20)
    phi = [(r[0], r[1]) for r in numeric_rows(os.path.join(tuv, "DATAJ1/YLD/NO2_jpl11.yld"), 3)]
    write("NO2", ["NO2 + hv -> NO + O",
                  "cross section: tuv/DATAE1/NO2/NO2_jpl2006.abs (JPL 2006, 294 K, bin averages at bin centres)",
                  "quantum yield: tuv/DATAJ1/YLD/NO2_jpl11.yld (JPL 2011, 298 K); 1 below 300 nm, 0 above 422 nm"],
          product(no2, phi, 1.0, 0.0))

    # O3: JPL 2006 cross sections at 293-298 K (bins); O(1D) yield of Matsumi et al. 2002 at 298 K.
    o3 = binned(numeric_rows(os.path.join(tuv, "DATAE1/O3/2006JPL_O3.txt"), 5), 0, 1, 3, e20)
    o1d = [(r[0], r[1]) for r in numeric_rows(os.path.join(data, "derived/O3_O1D_qy_matsumi2002.txt"), 4)]
    o3p = [(x, 1.0 - y) for x, y in o1d]
    common = ["cross section: tuv/DATAE1/O3/2006JPL_O3.txt (JPL 2006, 293-298 K, bin averages at bin centres)",
              "O(1D) yield: derived/O3_O1D_qy_matsumi2002.txt (Matsumi et al. 2002, 298 K); 0.90 below 290 nm,"
              " 0 above 345 nm"]
    write("O3O1D", ["O3 + hv -> O(1D) + O2"] + common, product(o3, o1d, 0.90, 0.0))
    write("O3O", ["O3 + hv -> O(3P) + O2, yield 1 - phi(O1D)"] + common, product(o3, o3p, 0.10, 1.0))

    # NO3: JPL 2011 cross sections at 298 K; both channels (NO2 + O and NO + O2) at 298 K, x1000 in the file.
    no3 = [(r[0], r[1] * e20) for r in numeric_rows(os.path.join(tuv, "DATAJ1/ABS/NO3_jpl11.abs"), 2)
           if r[0] >= 400.0]
    qy = [(r[0], (r[1] + r[4]) / 1000.0)
          for r in numeric_rows(os.path.join(tuv, "DATAJ1/YLD/NO3_jpl2011.qy"), 7)]
    write("NO3", ["NO3 + hv -> NO2 + O and NO + O2 (both channels; CB4 splits them by fixed yields)",
                  "cross section: tuv/DATAJ1/ABS/NO3_jpl11.abs (JPL 2011, 298 K)",
                  "quantum yield: tuv/DATAJ1/YLD/NO3_jpl2011.qy (JPL 2011, 298 K, sum of both channels);"
                  " 1 below 585 nm, 0 above 640 nm (assumed)"],
          product(no3, qy, 1.0, 0.0))

    # HONO: JPL 2011 cross sections, yield 1.
    hono = [(r[0], r[1] * e20) for r in numeric_rows(os.path.join(tuv, "DATAJ1/ABS/HONO_jpl11.abs"), 2)]
    write("HONO", ["HONO + hv -> OH + NO",
                   "cross section: tuv/DATAJ1/ABS/HONO_jpl11.abs (JPL 2011); quantum yield 1"],
          product(hono, [(300.0, 1.0)], 1.0, 1.0))

    # H2O2: JPL 1994 table to 350 nm (in 1e-20 cm2 despite its heading: 47.5 at 200 nm is 4.75e-19 cm2,
    # as its own text quotes), then Kahan's absolute values from 353 nm; yield 1 (per H2O2, giving 2 OH).
    h2o2 = [(r[0], r[1] * e20) for r in numeric_rows(os.path.join(tuv, "DATAJ1/ABS/H2O2_jpl94.abs"), 2)
            if 150.0 < r[0] <= 350.0]
    h2o2 += [(r[0], r[1]) for r in numeric_rows(os.path.join(tuv, "DATAJ1/ABS/H2O2_Kahan.abs"), 2)
             if r[0] > 350.0]
    write("H2O2", ["H2O2 + hv -> 2 OH",
                   "cross section: tuv/DATAJ1/ABS/H2O2_jpl94.abs (JPL 1994, 298 K) to 350 nm,"
                   " tuv/DATAJ1/ABS/H2O2_Kahan.abs above; quantum yield 1"],
          product(h2o2, [(300.0, 1.0)], 1.0, 1.0))

    # HCHO: JPL 2011 cross sections at 298 K; yields of both channels at 300 K, 1 atm.
    hcho = [(r[0], r[1] * e20) for r in numeric_rows(os.path.join(tuv, "DATAJ1/CH2O/CH2O_jpl11.abs"), 3)]
    yld = numeric_rows(os.path.join(tuv, "DATAJ1/CH2O/CH2O_jpl11.yld"), 3)
    common = ["cross section: tuv/DATAJ1/CH2O/CH2O_jpl11.abs (JPL 2011, 298 K)"]
    write("HCHOR", ["HCHO + hv -> H + HCO (radical channel)"] + common +
          ["quantum yield: tuv/DATAJ1/CH2O/CH2O_jpl11.yld, H+HCO (300 K, 1 atm); 0 outside 250-361 nm"],
          product(hcho, [(r[0], r[1]) for r in yld], 0.0, 0.0))
    write("HCHOM", ["HCHO + hv -> H2 + CO (molecular channel)"] + common +
          ["quantum yield: tuv/DATAJ1/CH2O/CH2O_jpl11.yld, H2+CO (300 K, 1 atm); 0 outside 250-361 nm"],
          product(hcho, [(r[0], r[2]) for r in yld], 0.0, 0.0))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_sets.py <photolysis data folder>")
    main(sys.argv[1])
