#!/usr/bin/env python3
"""window_bench.py - times searches through the real window (lintrove32's
widgets, driven by window_search_bench) side by side with the console twin
lintrove on the same queries over one folder tree, and checks that the
window lists exactly the rows of `lintrove --list`.

Both get the same window command line (options, search string, file
specifications, folder). The window is shown, on the offscreen platform and,
when Xvfb is installed, on an X server of its own; its time runs from the
start of the run to "Search complete" (the driver's own clock). The
console's time is the wall time of its whole process, its --list rows read
into a file. Rounds interleave the two (one untimed round first, for a warm
cache); medians of --runs rounds. LC_ALL=C for both.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# name, window command-line parameters before the folder
QUERIES = [
    ("PM_RESUME in *.*", ["-c-", "-m", "PM_RESUME", "*.*"]),
    ("PM_RESUME in *.*, files counted first", ["-c", "-m", "PM_RESUME", "*.*"]),
    ("return in *.c", ["-c-", "-m", "return", "*.c"]),
    ("inverted count: PM_RESUME -v in *.*", ["-c-", "-m", "-v", "PM_RESUME", "*.*"]),
]

TARGET = 1.2


def environment(extra):
    env = dict(os.environ)
    env["LC_ALL"] = "C"
    env.update(extra)
    return env


def run_console(args, params, rows_file, env):
    argv = [args.lintrove, "--list"] + params + [args.tree]
    start = time.perf_counter()
    with open(rows_file, "wb") as out:
        code = subprocess.run(argv, stdout=out, stderr=subprocess.DEVNULL, env=env).returncode
    return time.perf_counter() - start, code


def run_window(args, params, rows_file, env):
    argv = [args.bench, "--rows", rows_file, "--"] + params + [args.tree]
    proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    report = {}
    for line in proc.stdout.decode(errors="replace").splitlines():
        key, _, value = line.partition(" ")
        report[key] = value
    if proc.returncode != 0 or "seconds" not in report:
        raise RuntimeError(f"window run failed ({proc.returncode}): {' '.join(argv)}\n"
                           + proc.stdout.decode(errors="replace"))
    return float(report["seconds"]), report


def start_xvfb():
    """A private X server; (process, display) or (None, None)."""
    if not shutil.which("Xvfb"):
        return None, None
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        proc.kill()
        return None, None
    return proc, ":" + number.decode().strip()


def measure(args, platform, env, work):
    rows = []
    for name, params in QUERIES:
        console_times, window_times = [], []
        console_rows = os.path.join(work, "console.rows")
        window_rows = os.path.join(work, "window.rows")
        identical = True
        report = {}
        listed = 0
        for round_ in range(args.runs + 1):
            # Alternate who goes first, so neither always meets the other's cache.
            order = ("console", "window") if round_ % 2 == 0 else ("window", "console")
            for who in order:
                if who == "console":
                    seconds, _ = run_console(args, params, console_rows, env)
                    if round_ > 0:
                        console_times.append(seconds)
                else:
                    seconds, report = run_window(args, params, window_rows, env)
                    if round_ > 0:
                        window_times.append(seconds)
            with open(console_rows, "rb") as c, open(window_rows, "rb") as w:
                a, b = c.read(), w.read()
            identical = identical and a == b
            listed = a.count(b"\n")
            if report.get("visible") != "1" or report.get("status") != "Search complete":
                raise RuntimeError(f"{platform}, {name}: window {report}")
        console = statistics.median(console_times)
        window = statistics.median(window_times)
        rows.append((name, platform, listed, console, window, identical, report))
        print(f"  {platform}, {name}: console {console:.2f}s, window {window:.2f}s "
              f"({window / console:.2f}x), rows {'identical' if identical else 'DIFFER'}",
              file=sys.stderr, flush=True)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tree", required=True)
    parser.add_argument("--lintrove", required=True)
    parser.add_argument("--bench", required=True, help="the window_search_bench driver")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-xvfb", action="store_true")
    args = parser.parse_args()
    args.tree = os.path.abspath(args.tree)

    results = []
    with tempfile.TemporaryDirectory(prefix="lintrove-window-bench-") as work:
        # What the console's times hold beside its search: its start and exit.
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        startup = statistics.median(
            run_console(argparse.Namespace(lintrove=args.lintrove, tree=empty),
                        ["-m", "PM_RESUME", "*.*"], os.devnull, environment({}))[0]
            for _ in range(args.runs + 1))
        results += measure(args, "offscreen", environment({"QT_QPA_PLATFORM": "offscreen"}), work)
        xvfb, display = (None, None) if args.no_xvfb else start_xvfb()
        if xvfb:
            try:
                results += measure(
                    args, "Xvfb", environment({"QT_QPA_PLATFORM": "xcb", "DISPLAY": display}),
                    work)
            finally:
                xvfb.terminate()
                xvfb.wait()
        else:
            print("  (no Xvfb: offscreen only)", file=sys.stderr)

    files = sum(len(f) for _, _, f in os.walk(args.tree))
    print(f"Tree: {args.tree} ({files} files), {os.cpu_count()} cores, median of {args.runs} "
          f"warm runs, LC_ALL=C. Window: shown, timed from the start of the run to "
          f"\"Search complete\"; console: the whole `lintrove --list` process "
          f"(its start and exit alone, on an empty folder: {startup:.3f} s).")
    print()
    print("| Query | Platform | Rows | lintrove (console) | lintrove32 (window) "
          "| window / console | Rows identical |")
    print("|---|---|---:|---:|---:|---:|---|")
    ok = True
    for name, platform, listed, console, window, identical, _ in results:
        ratio = window / console
        ok = ok and identical and ratio <= TARGET
        print(f"| {name} | {platform} | {listed} | {console:.2f} s | {window:.2f} s "
              f"| {ratio:.2f} | {'yes' if identical else 'NO'} |")
    print()
    print(f"Target: window / console at most {TARGET} on every query, rows identical: "
          f"{'met' if ok else 'NOT met'}.")
    print()
    print("Commands (TREE the tree):")
    for name, params in QUERIES:
        shown = " ".join(p if p.replace("-", "").replace("_", "").isalnum() else f"'{p}'"
                         for p in params)
        print(f"- {name}: `lintrove --list {shown} TREE`; "
              f"`window_search_bench --rows FILE -- {shown} TREE`")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
