"""What a power cut at any moment of a recorded run would leave of the installed files.

usage: crash_states.py <trace> <installation folder> <installed files> [<added files>] [--flushes-after-deletions]

<trace> is `strace -f -y` of the run under Wine, the program's and the wineserver's Linux calls in
one order; <installed files> lists the installation's files before the run, relative to its
folder, one a line. The calls are replayed with this model of a file system after a power cut: a
file's data survives only when an fsync of it returned after its last write (files untouched by
the run are whole), while names change in the order of the calls. A cut point is the state after
each call that creates, writes, truncates, flushes, renames or deletes one of the installed files,
its backup ("_" + its name) or a temporary file ("~" + 8 hex digits + "-1.updating" or "-2.updating"
beside it), and the state before
the first. At every cut point every installed file must be whole under its name or under its
backup's. <added files> lists the files that the new version adds, where nothing was installed:
at every cut point each is missing or whole under its name, never there in part.

--flushes-after-deletions replays the record with every flush moved after the last deletion: a
check that passes on that record would not see a flush that comes too late.

Prints the counts; exits 1 when some cut point leaves an installed file without a whole copy.
"""
import os
import re
import sys

CALL = re.compile(r"^(\d+) +(\w+)\((.*)\) += (-?\d+)(.*)$")
UNFINISHED = re.compile(r"^(\d+) +(\w+)\((.*) <unfinished \.\.\.>$")
RESUMED = re.compile(r"^(\d+) +<\.\.\. (\w+) resumed>(.*)\) += (-?\d+)(.*)$")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
FD_PATH = re.compile(r"^-?\d+<(.*?)>")
TEMPORARY = re.compile(r"^~[0-9A-Fa-f]{8}-[12]\.updating$")

WRITES = {"write", "pwrite64", "writev", "pwritev", "pwritev2", "ftruncate", "fallocate"}
FLUSHES = {"fsync", "fdatasync"}


def calls(trace):
    """(name, arguments, result, rest) of every finished call, in the order they returned."""
    pending = {}
    with open(trace, errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            m = CALL.match(line)
            if m:
                yield m.group(2), m.group(3), int(m.group(4)), m.group(5)
                continue
            m = UNFINISHED.match(line)
            if m:
                pending[m.group(1)] = m.group(3)
                continue
            m = RESUMED.match(line)
            if m:
                yield m.group(2), pending.pop(m.group(1), "") + m.group(3), int(m.group(4)), m.group(5)


class Paths:
    """Linux paths as the trace names them, through the prefix's drive links, made real."""

    def __init__(self):
        self.links = {}

    def real(self, path):
        m = re.match(r"^(.*/dosdevices/[a-z]:)(/.*)?$", path)
        if m:
            link = m.group(1)
            if link not in self.links:
                self.links[link] = os.path.realpath(link)
            path = os.path.join(self.links[link], (m.group(2) or "").lstrip("/"))
        return os.path.normpath(path)


def events(trace, paths):
    """The calls that change names or data: (kind, path, second path)."""
    for name, args, result, rest in calls(trace):
        if result < 0:
            continue
        strings = [paths.real(bytes(s, "utf-8").decode("unicode_escape")) for s in STRING.findall(args)]
        fd = FD_PATH.match(args)
        if name in ("open", "openat", "creat"):
            if strings:
                flags = args.split(", ")
                created = name == "creat" or any("O_CREAT" in f for f in flags)
                truncated = name == "creat" or any("O_TRUNC" in f for f in flags)
                if created or truncated:
                    yield ("open", strings[-1], (created, truncated, "O_EXCL" in args))
        elif name in WRITES and fd:
            yield ("write", paths.real(fd.group(1)), None)
        elif name == "copy_file_range" or name == "sendfile":
            out = re.match(r"^(?:-?\d+<.*?>, (?:NULL|\[\d+\]), )?(-?\d+<(.*?)>)" if name == "copy_file_range"
                           else r"^(-?\d+<(.*?)>)", args)
            if out:
                yield ("write", paths.real(out.group(2)), None)
        elif name in FLUSHES and fd:
            yield ("flush", paths.real(fd.group(1)), None)
        elif name in ("rename", "renameat", "renameat2") and len(strings) >= 2:
            yield ("rename", strings[0], strings[1])
        elif name in ("unlink", "unlinkat") and strings and "AT_REMOVEDIR" not in args:
            yield ("unlink", strings[0], None)


def backup_of(name):
    folder, file = os.path.split(name)
    return os.path.join(folder, "_" + file)


def check(trace, root, installed, added, flushes_after_deletions):
    root = os.path.realpath(root)
    paths = Paths()
    watched = {}
    watched_folders = set()
    for name in installed + added:
        for path in (name, backup_of(name)):
            watched[os.path.join(root, path)] = name
        watched_folders.add(os.path.dirname(os.path.join(root, name)))

    def is_watched(path):
        return path in watched or (os.path.dirname(path) in watched_folders and
                                   TEMPORARY.match(os.path.basename(path)) is not None)

    recorded = [e for e in events(trace, paths) if is_watched(e[1]) or (is_watched(e[2]) if e[0] == "rename" else False)]
    if flushes_after_deletions:
        last = max((i for i, e in enumerate(recorded) if e[0] == "unlink"), default=len(recorded) - 1)
        moved = [e for e in recorded[: last + 1] if e[0] == "flush"]
        recorded = [e for i, e in enumerate(recorded) if i > last or e[0] != "flush"]
        recorded[last + 1 - len(moved): last + 1 - len(moved)] = moved

    names = {os.path.join(root, n): ("installed", n) for n in installed}  # path -> file (an inode)
    dirty = set()  # files whose data is not yet on disk
    created = 0

    def whole(path):
        return path in names and names[path] not in dirty

    def lacking():
        return [n for n in installed
                if not whole(os.path.join(root, n)) and not whole(os.path.join(root, backup_of(n)))] + \
               [n for n in added if os.path.join(root, n) in names and not whole(os.path.join(root, n))]

    bad_points = 0
    worst = []
    points = 1 + len(recorded)
    if lacking():
        bad_points += 1
    for kind, path, other in recorded:
        if kind == "open":
            is_new, truncated, exclusive = other
            if is_new and (exclusive or path not in names):
                created += 1
                names[path] = ("new", created)
                dirty.add(names[path])
            elif truncated and path in names:
                dirty.add(names[path])
        elif kind == "write" and path in names:
            dirty.add(names[path])
        elif kind == "flush" and path in names:
            dirty.discard(names[path])
        elif kind == "rename":
            moved = names.pop(path, None)
            if moved is None:
                names.pop(other, None)
            else:
                names[other] = moved
        elif kind == "unlink":
            names.pop(path, None)
        now = lacking()
        if now:
            bad_points += 1
            if len(now) > len(worst):
                worst = now
    at_end = lacking()
    return points, bad_points, at_end, worst, sum(1 for e in recorded if e[0] == "flush")


def lines(listing):
    return [line.strip() for line in open(listing) if line.strip()]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) not in (3, 4):
        sys.exit(__doc__)
    trace, root = args[:2]
    installed, added = (lines(listing) for listing in (args[2], args[3] if len(args) == 4 else os.devnull))
    moved = "--flushes-after-deletions" in sys.argv
    points, bad, at_end, worst, flushes = check(trace, root, installed, added, moved)
    print("%s: %d installed files, %d added, %d flushes; %d of %d cut points leave some installed file without a"
          " whole copy under its name or its backup's, or an added file there in part (at worst %d files);"
          " at the end of the run, %d"
          % ("flushes moved after the deletions" if moved else "as recorded", len(installed), len(added), flushes,
             bad, points, len(worst), len(at_end)))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
