#!/usr/bin/env python3
"""bench.py - times lintrove against GNU grep -r, ripgrep and ugrep over one
folder tree and checks that lintrove finds what GNU grep finds.

Every command runs with a warm cache (one untimed round first), its output
read through a pipe, LC_ALL=C for all tools; the rounds interleave the tools
so that each query's commands are measured side by side. Medians of --runs
rounds; ratios are to GNU grep -r. The read floor is cat of every regular
file into /dev/null, one process after another as xargs gives them.

The same-results check compares, for the literal queries, the files and
per-file match counts of `lintrove --count` with GNU grep's per-file count of
matches (`grep -o`, `-i` for quick mode) over the text files lintrove reads
line by line: regular files (not links), with a line end in the first 1025
bytes before any control byte 0-8, 11, 14, 15, no CR, NUL or Ctrl-Z and no
line of 4095 characters or more. Files that differ are printed.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

LITERAL = "PM_RESUME"
NEVER = "zqxjNOTHEREkwv"
ALTERNATES = "ERR_SYS|PME_TURN_OFF|LINK_REQ_RST|CFG_BME_EVT"
SUSPEND = "[A-Z]+_SUSPEND"

# name, lintrove options, grep options, pattern, checked against grep -o
QUERIES = [
    ("literal", ["--lines", "-m"], ["-n"], LITERAL, True),
    ("literal, case-insensitive (quick mode)", ["--lines", "-q"], ["-n", "-i"], LITERAL, True),
    ("alternation of four literals", ["--lines", "-m"], ["-n", "-E"], ALTERNATES, False),
    ("[A-Z]+_SUSPEND", ["--lines", "-m"], ["-n", "-E"], SUSPEND, False),
    ("literal that never matches", ["--lines", "-m"], ["-n"], NEVER, True),
    ("literal that never matches (quick mode)", ["--lines", "-q"], ["-n", "-i"], NEVER, True),
    ("inverted count", ["--count", "-m", "-v"], ["-c", "-v"], LITERAL, False),
]

# Literals with many matches in many files, for the check alone.
CHECK_ONLY = [
    ("dense literal", ["--lines", "-m"], ["-n"], "return", True),
    ("dense literal, case-insensitive (quick mode)", ["--lines", "-q"], ["-n", "-i"], "Error", True),
]

TOOLS = [
    ("lintrove", "dot-named folders; links to folders"),
    ("grep -r", "links found in the tree; prints 'binary file matches' for binary files"),
    ("rg -j1", "binary files (with NUL); links (--no-ignore --hidden given)"),
    ("rg", "binary files (with NUL); links (--no-ignore --hidden given)"),
    ("ugrep -r", "links found in the tree (hidden files included with -.)"),
]


def tool_command(tool, lintrove, tree, lintrove_opts, grep_opts, pattern):
    """The argument list of one tool for one query."""
    if tool == "lintrove":
        return [lintrove] + lintrove_opts + [pattern, "*.*", tree]
    extended = "-E" in grep_opts
    plain = [o for o in grep_opts if o != "-E"]
    if tool == "grep -r":
        return ["grep", "-r"] + grep_opts + ["-e", pattern, tree]
    if tool == "rg -j1":
        return ["rg", "--no-config", "-j1", "--no-ignore", "--hidden"] + plain + (
            [] if extended else ["-F"]) + ["-e", pattern, tree]
    if tool == "rg":
        return ["rg", "--no-config", "--no-ignore", "--hidden"] + plain + (
            [] if extended else ["-F"]) + ["-e", pattern, tree]
    if tool == "ugrep -r":
        return ["ugrep", "-r", "-."] + plain + (["-E"] if extended else ["-F"]) + [
            "-e", pattern, tree]
    raise ValueError(tool)


def environment():
    env = dict(os.environ)
    env["LC_ALL"] = "C"
    for name in ("GREP_OPTIONS", "GREP_COLORS", "RIPGREP_CONFIG_PATH"):
        env.pop(name, None)
    return env


def timed(argv, env):
    """Wall seconds of one run, its output read through a pipe and dropped."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    while proc.stdout.read(1 << 16):
        pass
    proc.wait()
    return time.perf_counter() - start, proc.returncode


def read_floor_command(tree):
    return ["sh", "-c", 'find "$1" -type f -print0 | xargs -0 cat > /dev/null', "sh", tree]


def benchmark(args, env):
    rows = []
    for name, lopts, gopts, pattern, _ in QUERIES:
        commands = [(tool, tool_command(tool, args.lintrove, args.tree, lopts, gopts, pattern))
                    for tool, _ in TOOLS]
        times = {tool: [] for tool, _ in commands}
        codes = {}
        for round_ in range(args.runs + 1):
            for tool, argv in commands:
                seconds, code = timed(argv, env)
                codes[tool] = code
                if round_ > 0:
                    times[tool].append(seconds)
        medians = {tool: statistics.median(t) for tool, t in times.items()}
        rows.append((name, medians, codes))
        print(f"  {name}: " + ", ".join(f"{t} {m:.2f}s" for t, m in medians.items()),
              file=sys.stderr, flush=True)
    floor = []
    for round_ in range(args.runs + 1):
        seconds, _ = timed(read_floor_command(args.tree), env)
        if round_ > 0:
            floor.append(seconds)
    return rows, statistics.median(floor)


def print_table(rows, floor, args):
    tools = [tool for tool, _ in TOOLS]
    print(f"Tree: {args.tree} ({count_files(args.tree)} files, "
          f"{tree_bytes(args.tree) / 1e9:.2f} GB), {os.cpu_count()} cores, "
          f"median of {args.runs} warm runs, output through a pipe, LC_ALL=C.")
    print()
    print("| Query | " + " | ".join(tools) + " | lintrove / grep |")
    print("|---|" + "---:|" * (len(tools) + 1))
    for name, medians, _ in rows:
        grep = medians["grep -r"]
        cells = [f"{medians[t]:.2f} s ({medians[t] / grep:.2f}x)" for t in tools]
        print(f"| {name} | " + " | ".join(cells) + f" | {medians['lintrove'] / grep:.2f} |")
    print()
    print(f"Read floor (cat of every file to /dev/null): {floor:.2f} s")
    print()
    print("What each tool still skips:")
    for tool, skips in TOOLS:
        print(f"- {tool}: {skips}")
    print()
    print("Commands:")
    for name, lopts, gopts, pattern, _ in QUERIES:
        for tool, _ in TOOLS:
            argv = tool_command(tool, "lintrove", "TREE", lopts, gopts, pattern)
            print(f"- {name}, {tool}: `{' '.join(quote(a) for a in argv)}`")


def quote(arg):
    return arg if arg and all(c.isalnum() or c in "-_./=" for c in arg) else "'" + arg + "'"


def count_files(tree):
    return sum(len(files) for _, _, files in os.walk(tree))


def tree_bytes(tree):
    total = 0
    for folder, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                total += os.path.getsize(path)
    return total


def lintrove_counts(args, env, lopts, pattern):
    argv = [args.lintrove, "--count"] + [o for o in lopts if o not in ("--lines",)] + [
        pattern, "*.*", args.tree]
    out = subprocess.run(argv, stdout=subprocess.PIPE, env=env, check=False).stdout
    counts = {}
    for line in out.splitlines():
        path, _, n = line.rpartition(b":")
        counts[path] = int(n)
    return counts


def grep_counts(args, env, ignore_case, pattern):
    argv = ["grep", "-r", "-a", "-o"] + (["-i"] if ignore_case else []) + [
        "-F", "-e", pattern, args.tree]
    out = subprocess.run(argv, stdout=subprocess.PIPE, env=env, check=False).stdout
    counts = {}
    cut = len(pattern.encode()) + 1  # ":" + the match, whose length is the literal's
    for line in out.splitlines():
        path = line[:-cut]
        counts[path] = counts.get(path, 0) + 1
    return counts


def eligibility(path):
    """None when lintrove reads the file as text lines, else the reason."""
    try:
        if os.path.islink(path) or not os.path.isfile(path):
            return "not a regular file"
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return "unreadable"
    head = data[:1025]
    text = False
    for b in head:
        if b in (10, 13):
            text = True
            break
        if b <= 8 or b in (11, 14, 15):
            break
    if not text:
        return "binary by the program's rule"
    if b"\r" in data or b"\0" in data or b"\x1a" in data:
        return "holds CR, NUL or Ctrl-Z"
    if any(len(line) >= 4095 for line in data.split(b"\n")):
        return "a line of 4095 characters or more"
    return None


def same_results(args, env):
    print()
    print("Same results (lintrove --count against grep -o per file):")
    all_ok = True
    for name, lopts, gopts, pattern, checked in QUERIES + CHECK_ONLY:
        if not checked:
            continue
        ours = lintrove_counts(args, env, lopts, pattern)
        theirs = grep_counts(args, env, "-i" in gopts, pattern)
        differing = []
        excluded = {}
        for path in sorted(set(ours) | set(theirs)):
            a, b = ours.get(path, 0), theirs.get(path, 0)
            if a == b:
                continue
            reason = eligibility(path.decode(errors="surrogateescape"))
            if reason:
                excluded[reason] = excluded.get(reason, 0) + 1
            else:
                differing.append((path, a, b))
        checked_files = len(set(ours) | set(theirs))
        verdict = "same" if not differing else f"{len(differing)} files differ"
        print(f"- {name}: {verdict} ({checked_files} files with matches; "
              f"{sum(ours.values())} matches by lintrove, {sum(theirs.values())} by grep)"
              + ("; outside the check: " + ", ".join(f"{n} {r}" for r, n in excluded.items())
                 if excluded else ""))
        for path, a, b in differing[: args.max_diffs]:
            print(f"    {path.decode(errors='replace')}: lintrove {a}, grep {b}")
        if len(differing) > args.max_diffs:
            print(f"    ... and {len(differing) - args.max_diffs} more")
        all_ok = all_ok and not differing
    return all_ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tree", required=True)
    parser.add_argument("--lintrove", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--skip-check", action="store_true")
    parser.add_argument("--skip-timing", action="store_true")
    parser.add_argument("--max-diffs", type=int, default=20)
    args = parser.parse_args()
    args.tree = os.path.abspath(args.tree)
    env = environment()
    ok = True
    if not args.skip_timing:
        rows, floor = benchmark(args, env)
        print_table(rows, floor, args)
    if not args.skip_check:
        ok = same_results(args, env)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
