#!/usr/bin/env python3
"""Writes the light-source spectra (.SDR files) of the examples from the published data files.

Run once with the folder holding the data (photolysis/ of the project's reference data):
    python3 make_spectra.py /path/to/data/photolysis [output folder, default ../../../examples]
Each file is a spectral distribution as KIVO77 reads it after ".SD-": a label line, "!" comment
lines naming the source and the units, then one point a line (wavelength in micrometres,
intensity), linear in between. The rates a spectrum gives are in 1/min when its intensity is in
photons cm-2 min-1 um-1; a relative spectrum is used with a "P(" line that normalises the rates.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
H = 6.62607015e-34    # J s
C = 2.99792458e8      # m/s
PER_MIN_PER_UM = 60.0 * 1000.0  # per s -> per min, per nm -> per um


def write(folder, name, label, comments, points):
    assert len(label) <= 80 and all(len(c) <= 78 for c in comments) and len(points) <= 1200
    assert all(b[0] > a[0] for a, b in zip(points, points[1:])), name + ": wavelengths must ascend"
    with open(os.path.join(folder, name + ".SDR"), "w", newline="\r\n") as f:
        f.write(label + "\n")
        for c in comments:
            f.write("! " + c + "\n")
        for nm, v in points:
            f.write("%.5f  %.6e\n" % (nm / 1000.0, v))
        f.write("#END\n")


def pairs(path, sep, decimal_comma=False):
    """The (first, second) numbers of the file's lines that hold two; headers are skipped."""
    out = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.strip().split(sep)
            if decimal_comma:
                parts = [p.replace(",", ".") for p in parts]
            try:
                out.append((float(parts[0]), float(parts[1])))
            except (ValueError, IndexError):
                continue
    return out


def uva_bl_350(data):
    """The blacklight's relative spectrum; the digitised points below the baseline are dropped."""
    return [(nm, v) for nm, v in pairs(os.path.join(data, "lamps/LightSources-UVA-BL-350nm.csv"), ";", True)
            if v >= 0.0]


def uva_340(data):
    """The Q-Panel tube's spectral irradiance (W m-2 nm-1) as photons cm-2 min-1 um-1."""
    return [(nm, e * nm * 1.0e-9 / (H * C) * 1.0e-4 * PER_MIN_PER_UM)
            for nm, e in pairs(os.path.join(data, "lamps/Q-Panel_UVA-340.csv"), ",")]


def surface_sun(data):
    """The actinic-flux estimate at a solar zenith angle of 23.19 deg, at the 1-nm bin centres."""
    points = []
    with open(os.path.join(data, "derived/qtuv-default-long_photons.txt"), encoding="latin-1") as f:
        for line in f:
            parts = line.split()
            if len(parts) < 7 or line.startswith("#"):
                continue
            lo, hi, flux = float(parts[0]), float(parts[1]), float(parts[6])
            points.append(((lo + hi) / 2.0, flux * PER_MIN_PER_UM))
    return points


def main(data, folder):
    write(folder, "UVABL350", "UVA-BL 350 NM BLACKLIGHT, RELATIVE SPECTRUM (PEAK ABOUT 100)",
          ["source: lamps/LightSources-UVA-BL-350nm.csv of the reference data, digitised",
           "from the maker's figure; relative, taken as photon irradiance; nm made um; the",
           "last digitised point, below zero, dropped. Normalise the rates with a P( line."],
          uva_bl_350(data))
    write(folder, "UVA340", "Q-PANEL UVA-340 FLUORESCENT TUBE, RELATIVE PHOTON IRRADIANCE",
          ["source: lamps/Q-Panel_UVA-340.csv of the reference data (photobiologyLamps,",
           "GPL >= 2; measured 1997, distance unknown): W m-2 nm-1 made photons cm-2 min-1",
           "um-1. The absolute scale has no meaning: normalise the rates with a P( line."],
          uva_340(data))
    write(folder, "SUNZ23", "SURFACE ACTINIC FLUX ESTIMATE, SOLAR ZENITH ANGLE 23.19 DEG, PHOTONS/CM2/MIN/UM",
          ["source: derived/qtuv-default-long_photons.txt of the reference data: TUV",
           "2-stream surface irradiance, lat 0, 2015-06-30 12 UT, as the actinic flux",
           "estimate F = direct/cos(SZA) + 2 (diffuse down + up); photons cm-2 s-1 nm-1",
           "at the 1-nm bin centres, made per min and per um."],
          surface_sun(data))


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_spectra.py <photolysis data folder> [output folder]")
    main(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "../../../examples"))
