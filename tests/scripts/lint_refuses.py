#!/usr/bin/env python3
"""Runs the data lint on a fixture folder and checks that it refuses it with the lines the
fixture's expected.txt lists (each must appear in the lint's output).

Usage: lint_refuses.py LINT FIXTURE_DIR
"""
import subprocess
import sys


def main(lint, fixture):
    run = subprocess.run([sys.executable, lint, "--data", fixture], capture_output=True, text=True)
    with open(f"{fixture}/expected.txt", encoding="utf-8") as f:
        wanted = [line.rstrip("\n") for line in f if line.strip()]
    missing = [w for w in wanted if w not in run.stdout]
    if run.returncode != 1 or missing:
        print(run.stdout + run.stderr)
        print(f"lint exit {run.returncode} (want 1); missing: {missing}")
        return 1
    print(f"the lint refuses {fixture}: {len(wanted)} expected line(s) found")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:3]))
