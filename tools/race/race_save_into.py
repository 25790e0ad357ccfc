#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Races another program's writes against saves into an AI text and counts the lines lost.

A writer appends a numbered line to an AI text every few milliseconds while `velmora-cli ai-text
--into` saves into the same file again and again (a stored weight changes before each save, so
every save writes). At the end each line the writer wrote must be in the file, or in a
FILE.other that a save kept and reported (exit status 1). A line in neither was dropped without
a word: the script prints the counts and exits 1 when any was.

    tools/race/race_save_into.py [--build build/debug] [--seconds 10] [--interval-ms 2]
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import time


def run(*command, check=True):
    done = subprocess.run([str(part) for part in command], capture_output=True, text=True)
    if check and done.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))}: exit {done.returncode}\n{done.stderr}")
    return done


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/debug", help="the build folder (default build/debug)")
    parser.add_argument("--seconds", type=float, default=10.0, help="how long the race lasts (default 10)")
    parser.add_argument("--interval-ms", type=float, default=2.0, help="time between two lines (default 2)")
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()
    cli = build / "src" / "app" / "velmora-cli"
    make_demo = build / "tools" / "make_demo_ta" / "velmora-make-demo"
    for program in (cli, make_demo):
        if not program.exists():
            sys.exit(f"{program}: missing; build velmora-cli and velmora-make-demo first")

    with tempfile.TemporaryDirectory(prefix="velmora-race-") as scratch:
        scratch = pathlib.Path(scratch)
        game, app, text = scratch / "ta", scratch / "app", scratch / "ai.txt"
        run(make_demo, game)
        base = [cli, "--app-folder", app]
        run(*base, "extract", game, "--original")
        run(*base, "include-all")
        units = [line.split("\t")[1] for line in run(*base, "show", "ARM", "").stdout.splitlines() if "\t" in line]
        if not units:
            sys.exit("the demo folder gave no ARM units")
        run(*base, "ai-text", "--output", text)

        written = []
        stop = threading.Event()

        def writer():
            number = 0
            while not stop.is_set():
                number += 1
                line = f"; another program's line {number}"
                with open(text, "ab") as out:
                    out.write((line + "\r\n").encode())
                written.append(line)
                time.sleep(args.interval_ms / 1000.0)

        kept = set()
        saves = reported = refused = 0
        thread = threading.Thread(target=writer)
        thread.start()
        deadline = time.monotonic() + args.seconds
        weight = 0
        try:
            while time.monotonic() < deadline:
                weight = weight % 90 + 1
                run(*base, "set", units[weight % len(units)], "Weight", weight)
                done = run(*base, "ai-text", "--into", text, check=False)
                saves += 1
                other = pathlib.Path(str(text) + ".other")
                if other.exists():
                    kept.update(other.read_bytes().decode("cp1252").splitlines())
                    other.unlink()
                    reported += 1
                elif done.returncode != 0:
                    refused += 1  # the file changed before the replace: nothing written
                if done.returncode != 0 and "another program" not in done.stderr and "changed since" not in done.stderr:
                    sys.exit(f"an unexpected failure: {done.stderr}")
        finally:
            stop.set()
            thread.join()
        final = set(text.read_bytes().decode("cp1252").splitlines())
        lost = [line for line in written if line not in final and line not in kept]
        print(f"{len(written)} lines written, {saves} saves, {reported} clashes reported with FILE.other, "
              f"{refused} saves refused as changed, {len(lost)} lines lost without a word")
        for line in lost[:10]:
            print(f"  lost: {line}")
        return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
