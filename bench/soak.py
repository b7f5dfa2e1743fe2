#!/usr/bin/env python3
"""Soak: a long headless demo trip (10 simulated hours by default), fluids topped up on the road so
the car keeps driving, with a stats line every 10 simulated minutes. Reports resident memory, scene
objects, routines, physics bodies and colliders and error-log lines over the run, and whether they
stayed flat.

    bench/soak.py [--sim build-dev/apps/trailmoor-sim] [--hours 10] [--every 600] [--fps 60]

Flat means: the object count and the error log do not grow after the first sample, routines and
bodies stay within a small band, and resident memory grows by less than 2 MB between the second
sample (the road is built and warm) and the last. Exits 1 otherwise. Not part of the test suite.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

STATS = re.compile(r"^stats t=(\d+) rss_kb=(-?\d+) objects=(\d+) routines=(\d+) bodies=(\d+) colliders=(\d+) "
                   r"errors=(\d+) refills=(\d+)")
MILES = re.compile(r"^t=\d+ .* miles=([-0-9.e+]+) ")
FIELDS = ("t", "rss_kb", "objects", "routines", "bodies", "colliders", "errors", "refills")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", default=os.path.join(os.path.dirname(__file__), "..", "build-dev", "apps", "trailmoor-sim"))
    ap.add_argument("--hours", type=float, default=10.0)
    ap.add_argument("--every", type=float, default=600.0, help="simulated seconds between stats lines")
    ap.add_argument("--fps", type=int, default=60)
    ap.add_argument("--data-dir")
    args = ap.parse_args()

    data = args.data_dir or tempfile.mkdtemp(prefix="trailmoor-soak-")
    cmd = [args.sim, "--data-dir", data, "--fps", str(args.fps), "--demo", str(args.hours * 3600),
           "--stats", str(args.every), "--refill"]
    start = time.monotonic()
    proc = subprocess.run(cmd, capture_output=True, text=True)
    wall = time.monotonic() - start
    if proc.returncode != 0:
        print("soak: %s exited %d\n%s" % (" ".join(cmd), proc.returncode, proc.stderr[-2000:]))
        return 1
    samples = [dict(zip(FIELDS, map(int, m.groups()))) for m in map(STATS.match, proc.stdout.splitlines()) if m]
    miles = [float(m.group(1)) for m in map(MILES.match, proc.stdout.splitlines()) if m]
    if len(samples) < 3:
        print("soak: too few stats lines\n" + proc.stdout[-2000:])
        return 1

    print("# soak: %.1f simulated hours at %d fps in %.0f s of wall time (%.0fx real time), %.1f miles driven" % (
        args.hours, args.fps, wall, args.hours * 3600 / wall, miles[-1] - miles[0] if miles else 0.0))
    print("  ".join("%9s" % f for f in FIELDS))
    for s in samples:
        print("  ".join("%9d" % s[f] for f in FIELDS))

    first, warm, last = samples[0], samples[1], samples[-1]
    span = lambda f: max(s[f] for s in samples) - min(s[f] for s in samples)
    rss_growth_kb = last["rss_kb"] - warm["rss_kb"]
    checks = [
        ("objects flat", all(s["objects"] == first["objects"] for s in samples), "range %d" % span("objects")),
        ("no error-log growth", last["errors"] == first["errors"], "%d -> %d" % (first["errors"], last["errors"])),
        ("routines within 4", span("routines") <= 4, "range %d" % span("routines")),
        ("bodies within 4", span("bodies") <= 4, "range %d" % span("bodies")),
        ("resident memory growth < 2 MB", rss_growth_kb < 2048,
         "%+d kB from t=%d to t=%d (max %d kB)" % (rss_growth_kb, warm["t"], last["t"], max(s["rss_kb"] for s in samples))),
    ]
    ok = True
    for name, held, detail in checks:
        print("# %-32s %s  (%s)" % (name, "ok" if held else "FAIL", detail))
        ok = ok and held
    errors = [l for l in proc.stderr.splitlines() if l.startswith("[error]")]
    print("# error log: %d lines%s" % (len(errors), (": " + " | ".join(sorted(set(errors))[:5])) if errors else ""))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
