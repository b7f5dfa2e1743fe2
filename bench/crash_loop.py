#!/usr/bin/env python3
"""Crash-loop bench: kills the headless demo trip with SIGKILL at random moments, N times, on one data
folder (so progress accumulates from run to run), and after every kill checks what the next start
would find:

  - the settings store opens and is sound (sqlite3 PRAGMA integrity_check);
  - the save file decrypts and parses (trailmoor-sim --check-save, the game's own reader);
  - how much progress (carMiles) was lost: the last odometer the trip printed before the kill
    against the carMiles the store kept.

    bench/crash_loop.py [--sim build-dev/apps/trailmoor-sim] [-n 1000] [--demo-seconds 600]
                        [--data-dir DIR] [--seed N] [--max-kill-after 1.0]

Prints one line per kill and a summary; exits 1 when a store was corrupt or a save unreadable.
Not part of the test suite: it takes minutes.
"""
import argparse
import os
import random
import re
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MILES = re.compile(r"^t=\d+ .* miles=([-0-9.e+]+) ")


def read_status(proc, state):
    """Follows the trip's stdout; keeps the last odometer it printed."""
    for line in proc.stdout:
        m = MILES.match(line)
        if m:
            state["miles"] = float(m.group(1))
            state["lines"] += 1


def check_store(path):
    """(sound, carMiles or None, detail)"""
    if not os.path.exists(path):
        return True, None, "no store yet"
    try:
        con = sqlite3.connect(path, timeout=5)
        try:
            result = [r[0] for r in con.execute("PRAGMA integrity_check")]
            row = con.execute("SELECT value FROM settings WHERE key = 'carMiles'").fetchone()
        finally:
            con.close()
    except sqlite3.Error as e:
        return False, None, "cannot open: %s" % e
    sound = result == ["ok"]
    return sound, (float(row[0]) if row else None), ("ok" if sound else "; ".join(result[:3]))


def check_save(sim, data):
    r = subprocess.run([sim, "--data-dir", data, "--check-save"], capture_output=True, text=True, timeout=60)
    line = r.stdout.strip()
    return line.startswith("save: ok") or line.startswith("save: missing"), line


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sim", default=os.path.join(os.path.dirname(__file__), "..", "build-dev", "apps", "trailmoor-sim"))
    ap.add_argument("-n", type=int, default=1000)
    ap.add_argument("--demo-seconds", type=float, default=3600.0)
    ap.add_argument("--data-dir")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--max-kill-after", type=float, default=1.0, help="wall seconds; kills fall uniformly before it")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    data = args.data_dir or tempfile.mkdtemp(prefix="trailmoor-crash-loop-")
    store = os.path.join(data, "settings.db")
    print("# crash loop: %d kills, data folder %s" % (args.n, data), flush=True)

    corrupt = unreadable = finished = 0
    lost = []
    regressions = 0
    last_stored = 0.0
    for i in range(1, args.n + 1):
        kill_after = rng.uniform(0.0, args.max_kill_after)
        proc = subprocess.Popen([args.sim, "--demo", str(args.demo_seconds), "--data-dir", data],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        state = {"miles": None, "lines": 0}
        reader = threading.Thread(target=read_status, args=(proc, state), daemon=True)
        reader.start()
        time.sleep(kill_after)
        killed = proc.poll() is None
        if killed:
            proc.send_signal(signal.SIGKILL)
        proc.wait()
        reader.join(timeout=10)
        if not killed:
            finished += 1

        sound, miles, detail = check_store(store)
        save_ok, save_line = check_save(args.sim, data)
        corrupt += not sound
        unreadable += not save_ok
        printed = state["miles"]
        loss = None
        if printed is not None and miles is not None:
            loss = max(0.0, printed - miles)
            lost.append(loss)
        if miles is not None:
            if miles + 1e-3 < last_stored:
                regressions += 1  # the store went backwards past what an earlier check saw
            last_stored = max(last_stored, miles)
        print("%4d kill_after=%.3fs %s printed=%s stored=%s lost=%s store=%s %s" % (
            i, kill_after, "killed" if killed else "finished", printed, miles,
            "-" if loss is None else "%.3f" % loss, detail, save_line), flush=True)

    print("# summary: kills=%d finished_before_kill=%d corrupt_stores=%d unreadable_saves=%d store_went_back=%d" % (
        args.n - finished, finished, corrupt, unreadable, regressions))
    if lost:
        print("# progress lost (miles): worst=%.3f median=%.3f mean=%.3f over %d kills with a printed odometer; "
              "final carMiles=%.3f" % (max(lost), statistics.median(lost), statistics.mean(lost), len(lost), last_stored))
    return 1 if corrupt or unreadable else 0


if __name__ == "__main__":
    sys.exit(main())
