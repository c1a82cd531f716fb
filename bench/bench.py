#!/usr/bin/env python3
"""bench.py - times lintrove against GNU grep -r, ripgrep and ugrep over one
folder tree and checks that lintrove finds what GNU grep finds.

Every command runs with a warm cache (one untimed round first), its output
read through a pipe, LC_ALL=C for all tools; the rounds interleave the tools
so that each query's commands are measured side by side. Medians of --runs
rounds. lintrove runs with one thread (-j1), two (-j2) and its default (one
per usable processor), each beside ripgrep with the same number, and both
at their defaults restricted to two cores (taskset -c 0,1); the ratios are
lintrove's time over ripgrep's at the same thread count. The peak resident
memory of every lintrove run is reported as well (the largest of the
rounds). The read floor is cat of every regular file into /dev/null, with
one, two and as many parallel cat processes as there are usable processors
(xargs -P).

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
    ("lintrove -j1", "dot-named folders; links to folders"),
    ("rg -j1", "binary files (with NUL); links (--no-ignore --hidden given)"),
    ("lintrove -j2", "as lintrove -j1"),
    ("rg -j2", "as rg -j1"),
    ("lintrove", "as lintrove -j1"),
    ("rg", "as rg -j1"),
    ("2 cores: lintrove", "as lintrove -j1"),
    ("2 cores: rg", "as rg -j1"),
    ("grep -r", "links found in the tree; prints 'binary file matches' for binary files"),
    ("ugrep -r", "links found in the tree (hidden files included with -.)"),
]

# lintrove against ripgrep at the same thread count: (label, lintrove, rg).
PAIRS = [
    ("1 thread", "lintrove -j1", "rg -j1"),
    ("2 threads", "lintrove -j2", "rg -j2"),
    ("default", "lintrove", "rg"),
    ("2 cores", "2 cores: lintrove", "2 cores: rg"),
]

TWO_CORES = ["taskset", "-c", "0,1"]


def tool_command(tool, lintrove, tree, lintrove_opts, grep_opts, pattern):
    """The argument list of one tool for one query."""
    if tool.startswith("2 cores: "):
        return TWO_CORES + tool_command(tool[len("2 cores: "):], lintrove, tree, lintrove_opts,
                                        grep_opts, pattern)
    if tool.startswith("lintrove"):
        threads = tool[len("lintrove"):].split()
        return [lintrove] + threads + lintrove_opts + [pattern, "*.*", tree]
    extended = "-E" in grep_opts
    plain = [o for o in grep_opts if o != "-E"]
    if tool == "grep -r":
        return ["grep", "-r"] + grep_opts + ["-e", pattern, tree]
    if tool.startswith("rg"):
        threads = tool[len("rg"):].split()
        return ["rg", "--no-config"] + threads + ["--no-ignore", "--hidden"] + plain + (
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
    """Wall seconds, exit status and peak resident kilobytes of one run, its
    output read through a pipe and dropped."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    while proc.stdout.read(1 << 16):
        pass
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return seconds, proc.returncode, usage.ru_maxrss


def usable_processors():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def read_floor_command(tree, processes):
    return ["sh", "-c", 'find "$1" -type f -print0 | xargs -0 -n 512 -P "$2" cat > /dev/null',
            "sh", tree, str(processes)]


def benchmark(args, env):
    rows = []
    for name, lopts, gopts, pattern, _ in QUERIES:
        commands = [(tool, tool_command(tool, args.lintrove, args.tree, lopts, gopts, pattern))
                    for tool, _ in TOOLS]
        times = {tool: [] for tool, _ in commands}
        peaks = {tool: 0 for tool, _ in commands}
        codes = {}
        for round_ in range(args.runs + 1):
            for tool, argv in commands:
                seconds, code, peak = timed(argv, env)
                codes[tool] = code
                if round_ > 0:
                    times[tool].append(seconds)
                    peaks[tool] = max(peaks[tool], peak)
        medians = {tool: statistics.median(t) for tool, t in times.items()}
        rows.append((name, medians, codes, peaks))
        print(f"  {name}: " + ", ".join(f"{t} {m:.2f}s" for t, m in medians.items()),
              file=sys.stderr, flush=True)
    floors = {}
    for processes in sorted({1, 2, usable_processors()}):
        floor = []
        for round_ in range(args.runs + 1):
            seconds, _, _ = timed(read_floor_command(args.tree, processes), env)
            if round_ > 0:
                floor.append(seconds)
        floors[processes] = statistics.median(floor)
    return rows, floors


def print_table(rows, floors, args):
    tools = [tool for tool, _ in TOOLS]
    print(f"Tree: {args.tree} ({count_files(args.tree)} files, "
          f"{tree_bytes(args.tree) / 1e9:.2f} GB), {os.cpu_count()} cores "
          f"({usable_processors()} usable), median of {args.runs} warm runs, output through a "
          f"pipe, LC_ALL=C.")
    print()
    print("| Query | " + " | ".join(tools) + " |")
    print("|---|" + "---:|" * len(tools))
    for name, medians, _, _ in rows:
        print(f"| {name} | " + " | ".join(f"{medians[t]:.2f} s" for t in tools) + " |")
    print()
    print("lintrove's time over ripgrep's at the same thread count:")
    print()
    print("| Query | " + " | ".join(label for label, _, _ in PAIRS) + " |")
    print("|---|" + "---:|" * len(PAIRS))
    for name, medians, _, _ in rows:
        print(f"| {name} | " + " | ".join(f"{medians[ours] / medians[theirs]:.2f}x"
                                          for _, ours, theirs in PAIRS) + " |")
    print()
    lintroves = [tool for tool in tools if "lintrove" in tool]
    print("Peak resident memory of lintrove (MB, the largest of the rounds):")
    print()
    print("| Query | " + " | ".join(lintroves) + " | default / -j1 |")
    print("|---|" + "---:|" * (len(lintroves) + 1))
    for name, _, _, peaks in rows:
        print(f"| {name} | " + " | ".join(f"{peaks[t] / 1024:.1f}" for t in lintroves)
              + f" | {peaks['lintrove'] / max(peaks['lintrove -j1'], 1):.2f}x |")
    print()
    print("Read floor (cat of every file to /dev/null): " + ", ".join(
        f"{n} process{'es' if n != 1 else ''} {s:.2f} s" for n, s in floors.items()))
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


def lintrove_output(args, env, lopts, pattern, threads=()):
    argv = [args.lintrove] + list(threads) + ["--count"] + [
        o for o in lopts if o not in ("--lines",)] + [pattern, "*.*", args.tree]
    return subprocess.run(argv, stdout=subprocess.PIPE, env=env, check=False).stdout


def lintrove_counts(args, env, lopts, pattern):
    out = lintrove_output(args, env, lopts, pattern)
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
    print()
    print("Same output (lintrove --count with its default threads against -j1, byte for byte):")
    for name, lopts, _, pattern, _ in QUERIES + CHECK_ONLY:
        same = lintrove_output(args, env, lopts, pattern) == lintrove_output(
            args, env, lopts, pattern, ["-j1"])
        print(f"- {name}: {'same' if same else 'DIFFERENT'}")
        all_ok = all_ok and same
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
        rows, floors = benchmark(args, env)
        print_table(rows, floors, args)
    if not args.skip_check:
        ok = same_results(args, env)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
