"""The report of bench/run, in Markdown, from its raw figures.

usage: report.py <results.tsv> <updater.exe> <bench folder> <cores> <"wine start /min" show state> <imports>
                 [<compared updater.exe>]

Times are medians over the rounds. Ratios are medians of the ratios within each round, whose runs
follow one another closely, so a change of the machine's load between rounds cancels out.
docs/benchmark.md says what each figure means.
"""
import csv
import datetime
import os
import statistics
import subprocess
import sys

results, updater, bench, cores, start_min_state, imports = sys.argv[1:7]
compared = sys.argv[7] if len(sys.argv) > 7 else None
rows = list(csv.DictReader(open(results), delimiter="\t"))


def seconds(case, program):
    """Round -> seconds of one program in one case."""
    return {r["round"]: float(r["seconds"]) for r in rows if r["case"] == case and r["program"] == program}


def median(case, program):
    found = seconds(case, program)
    return statistics.median(found.values()) if found else None


def paired(case, first, second):
    a, b = seconds(case, first), seconds(case, second)
    ratios = [a[r] / b[r] for r in a if r in b and b[r] > 0]
    return statistics.median(ratios) if ratios else None


def peak(case, program, key):
    found = [int(r[key]) for r in rows if r["case"] == case and r["program"] == program]
    return max(found) / 1048576 if found else None


def size_of(case):
    # The source holds the case's templates and named files and nothing else.
    files = total = 0
    for top, _, names in os.walk(os.path.join(bench, case, "src")):
        for name in names:
            files += 1
            total += os.path.getsize(os.path.join(top, name))
    return files, total


def text(value, form):
    return form % value if value is not None else "-"


def checkout():
    """The commit of the checkout the benchmark ran in, marked when it had changes."""
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        commit = subprocess.run(["git", "-C", here, "log", "-1", "--format=%h %s"], capture_output=True,
                                text=True, check=True).stdout.strip()
        changed = subprocess.run(["git", "-C", here, "status", "--porcelain", "--untracked-files=no"],
                                 capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"
    return "`%s`%s" % (commit, " (with changes not committed)" if changed else "")


rounds = len({r["round"] for r in rows if r["case"] in ("a", "b", "c", "e", "f")})
print("# Benchmark report")
print()
print("Written %s by `bench/run` in the checkout at %s. What each figure means: docs/benchmark.md."
      % (datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"), checkout()))
print()
print("Rounds per case: %d; cores (nproc): %s." % (rounds, cores))
print()
startup = median("startup", "process-start")
print("- A process start here (CreateProcessA to the stand-in's first instruction), median: %s s"
      % text(startup, "%.3f"))
print("- `wine start /min` gives start-up show state %s; the updater minimises on 7 only, which bench_launch passes"
      % (start_min_state or "?"))
print()
print("## Times")
print()

head = ("case", "files", "bytes", "updater s", "same-ops s", "plain-copy s", "upd/same", "upd/plain", "ms/file",
        "upd peak WS/PF MiB", "same WS MiB", "plain WS MiB")
table = []
ratios = {}
lines = [("a", "a", "updater"), ("b", "b", "updater"), ("c", "c", "updater"),
         ("a", "d (a minimised)", "updater-minimised"), ("e", "e", "updater"), ("f", "f", "updater")]
lines += [(case, case + " compared", "compare") for case in "abce"]
for case, label, program in lines:
    u = median(case, program)
    if u is None:
        continue
    files, total = size_of(case)
    same, plain = paired(case, program, "sameops"), paired(case, program, "plaincopy")
    ratios[label if program == "compare" else label[0]] = (same, plain)
    table.append((label, str(files), "{:,}".format(total), "%.3f" % u, text(median(case, "sameops"), "%.3f"),
                  text(median(case, "plaincopy"), "%.3f"), text(same, "%.3f"), text(plain, "%.3f"),
                  "%.3f" % (1000 * u / files),
                  "%.1f / %.1f" % (peak(case, program, "peak_ws"), peak(case, program, "peak_pf")),
                  text(peak(case, "sameops", "peak_ws"), "%.1f"), text(peak(case, "plaincopy", "peak_ws"), "%.1f")))
print("| " + " | ".join(head) + " |")
print("|" + "|".join(" --- " if i == 0 else " ---: " for i in range(len(head))) + "|")
for row in table:
    print("| " + " | ".join(row) + " |")
print()
print("updater s: from CreateProcessA to the main program's start, less the start delay; ratios: medians of the"
      " rounds' ratios.")
print()

for case in "abc":
    flushed, plain = median(case, "sameops-flush"), median(case, "sameops")
    if flushed is not None and plain is not None:
        print("- Flushes in (%s): same-ops with a flush a file %.3f s, without %.3f s: %.2f ms a file"
              % (case, flushed, plain, 1000 * (flushed - plain) / size_of(case)[0]))
print()

looked_up = {program: median("e", "lookups-" + program) for program in ("updater", "sameops")}
if any(value is not None for value in looked_up.values()):
    print("- Look-ups in (e), counted from a record of the run's system calls (strace): reads of the installed"
          " Reports folder a template, which Wine makes for each name the folder does not hold (and once a run"
          " for its enumeration): updater %s, same-ops %s"
          % (text(looked_up["updater"], "%.3f"), text(looked_up["sameops"], "%.3f")))
    print()

floor = median("b", "floor")
if floor is not None:
    print("- Floor in (b): bench_floor (a windowed program: the same operations, each file flushed, then the main"
          " program's start, timed"
          " like the updater) %.3f s; floor/plain %s; updater/floor %s"
          % (floor, text(paired("b", "floor", "plaincopy"), "%.3f"), text(paired("b", "updater", "floor"), "%.3f")))
    print()

print("## Rounds")
print()
print("Updater (or the program named) / same-ops / plain-copy, seconds, round by round:")
print()
print("```")
for case, program in (("a", "updater"), ("a", "compare"), ("a", "updater-minimised"), ("b", "updater"),
                      ("b", "compare"), ("b", "floor"), ("c", "updater"), ("c", "compare"), ("e", "updater"),
                      ("e", "compare"), ("f", "updater")):
    u, s, p = seconds(case, program), seconds(case, "sameops"), seconds(case, "plaincopy")
    if u:
        print("  %-20s %s" % (case + " " + program, "   ".join(
            "%.3f / %s / %s" % (u[r], text(s.get(r), "%.3f"), text(p.get(r), "%.3f")) for r in sorted(u, key=int))))
print("```")
print()

size = os.path.getsize(updater)
print("Executable: `%s`, %s bytes (%.1f KiB); imports: %s"
      % (os.path.basename(updater), "{:,}".format(size), size / 1024, imports.strip()))
print()


def target(name, value, limit, shown, remark=""):
    if value is None:
        print("| %s | - | not measured |" % name)
    else:
        print("| %s | %s | %s%s |" % (name, shown, "met" if value <= limit else "NOT met", remark))


def per_file(case, program):
    u = median(case, program)
    return None if u is None else u / size_of(case)[0]


def targets(path, suffix):
    program = "compare" if suffix else "updater"
    print("## Targets%s" % (" of `" + os.path.basename(path) + "`" if suffix else ""))
    print()
    print("| target | measured | |")
    print("| --- | ---: | --- |")
    # The same-ops loop does not flush; where no order of flushes reaches these, the updater is
    # held to the floor: the same loop with one flush a file.
    for case, limit in (("a", 0.95), ("c", 0.85)):
        same = ratios.get(case + suffix, (None, None))[0]
        target("updater/same-ops <= %.2f in (%s)" % (limit, case), same, limit, text(same, "%.3f"))
        flushed = paired(case, program, "sameops-flush")
        target("updater/(same-ops + a flush a file) <= 1.05 in (%s)" % case, flushed, 1.05, text(flushed, "%.3f"))
    growth = same_growth = None
    if per_file("a", program) and per_file("c", program):
        growth = per_file("c", program) / per_file("a", program)
    if per_file("a", "sameops") and per_file("c", "sameops"):
        same_growth = per_file("c", "sameops") / per_file("a", "sameops")
    target("time per file in (c) / in (a) <= 2.0", growth, 2.0, text(growth, "%.3fx"),
           "" if same_growth is None else " (same-ops: %.3fx)" % same_growth)
    floor_ratio = paired("b", program, "floor")
    target("updater/floor <= 1.05 in (b)", floor_ratio, 1.05, text(floor_ratio, "%.3f"))
    if not suffix:
        painting = paired("a", "updater", "updater-minimised")
        target("painting adds <= 5% (a shown vs minimised)", None if painting is None else painting - 1, 0.05,
               text(None if painting is None else 100 * (painting - 1), "%+.1f%%"))
    working_set = peak("c", program, "peak_ws")
    target("peak working set <= 24 MiB in (c)", working_set, 24, text(working_set, "%.1f MiB"))
    if not suffix:
        lookups = median("e", "lookups-updater")
        target("look-ups of missing names a template <= 2 in (e)", lookups, 2, text(lookups, "%.3f"),
               "" if lookups is None or lookups <= 2 else
               ": a step that needs more is kept only where its build's run of (e) takes at most 1.2 times"
               " the one before it (BENCH_COMPARE)")
        working_set = peak("f", program, "peak_ws")
        target("peak working set <= 32 MiB in (f)", working_set, 32, text(working_set, "%.1f MiB"))
    else:
        whole = paired("e", "compare", "updater")
        target("a run of (e) <= 1.2 times the updater's", whole, 1.2, text(whole, "%.3f"))
    size = os.path.getsize(path)
    target("executable <= 300 KiB", size / 1024, 300, "%.1f KiB" % (size / 1024))


targets(updater, "")
if compared:
    print()
    size = os.path.getsize(compared)
    print("Compared: `%s`, %s bytes (%.1f KiB); its time / the updater's, median of the rounds: %s."
          % (os.path.basename(compared), "{:,}".format(size), size / 1024,
             ", ".join("(%s) %s" % (case, text(paired(case, "compare", "updater"), "%.3f")) for case in "abce")))
    print()
    targets(compared, " compared")
