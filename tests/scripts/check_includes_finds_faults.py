#!/usr/bin/env python3
"""Runs the include check on a fixture tree and checks that it finds every fault the fixture's
expected.txt lists (each line must appear in the check's output), and exits 1.

Usage: check_includes_finds_faults.py CHECK FIXTURE_DIR
"""
import subprocess
import sys


def main(check, fixture):
    run = subprocess.run([sys.executable, check, f"{fixture}/src", f"{fixture}/tests"], capture_output=True,
                         text=True)
    with open(f"{fixture}/expected.txt", encoding="utf-8") as f:
        wanted = [line.rstrip("\n") for line in f if line.strip()]
    missing = [w for w in wanted if w not in run.stdout]
    if run.returncode != 1 or missing:
        print(run.stdout + run.stderr)
        print(f"check exit {run.returncode} (want 1); missing: {missing}")
        return 1
    print(f"the check finds the faults of {fixture}: {len(wanted)} expected line(s) found")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
