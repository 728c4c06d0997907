#!/usr/bin/env python3
"""Runs the commands of the user's guide as written, in a fresh folder, and compares what they
print with what the guide quotes.

    scripts/check-guide.py BUILD_DIR

Every ```sh block is run command by command (a line ending in "\\" continues on the next), in
one folder that the guide's own `mkdir work && cd work` creates inside a temporary folder where
`../shared/data` is the shared data, with the built tessara-cli first on PATH. Every command must
end with status 0. A ```text block quotes what the ```sh block before it printed (stdout and
stderr): its lines must appear in that order in the output, "..." standing for any text (a line
that is only "..." for any lines). A comment `<!-- guide-check: file NAME -->` before a ```text
block compares it with the file NAME of the working folder instead; `<!-- guide-check: skip -->`
before a ```sh block leaves that block out (it needs more than a terminal).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"<!--\s*guide-check:\s*(.*?)\s*-->")


def blocks(text):
    """(kind, lines, marker) for each fenced block of kind sh or text."""
    result, marker, kind, lines = [], None, None, []
    for line in text.splitlines():
        if kind is None:
            found = MARKER.search(line)
            if found:
                marker = found.group(1)
                continue
            if line.startswith("```"):
                kind, lines = line[3:].strip(), []
                continue
            if line.strip():
                marker = None
        elif line.startswith("```"):
            if kind in ("sh", "text"):
                result.append((kind, lines, marker))
            kind, marker = None, None
        else:
            lines.append(line)
    return result


def commands(lines):
    joined, current = [], ""
    for line in lines:
        if line.endswith("\\"):
            current += line[:-1] + " "
            continue
        current += line
        if current.strip() and not current.strip().startswith("#"):
            joined.append(current.strip())
        current = ""
    return joined


def matches(expected, actual):
    """True when the expected lines appear in this order among the actual ones."""
    position = 0
    for want in expected:
        if not want.strip() or want.strip() == "...":
            continue
        pattern = re.compile(".*".join(re.escape(part) for part in want.rstrip().split("...")) + r"\s*$")
        while position < len(actual) and not pattern.match(actual[position]):
            position += 1
        if position == len(actual):
            return want
        position += 1
    return None


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    guide = os.path.join(source, "docs", "guide.md")
    shared = os.path.realpath(os.path.join(source, "..", "shared"))
    root = tempfile.mkdtemp(prefix="guide-")
    os.symlink(shared, os.path.join(root, "shared"))
    environment = dict(os.environ, PATH=build + os.pathsep + os.environ.get("PATH", ""),
                       QT_QPA_PLATFORM="offscreen")
    environment.pop("DISPLAY", None)
    cwd, output, failures = root, "", []
    try:
        with open(guide, encoding="utf-8") as f:
            for kind, lines, marker in blocks(f.read()):
                if kind == "sh":
                    if marker == "skip":
                        continue
                    output = ""
                    for command in commands(lines):
                        # The shell runs the command and tells the folder it ended in (cd).
                        read, write = os.pipe()
                        process = subprocess.Popen(["bash", "-c", command + "\nstatus=$?\npwd >&%d\nexit $status" % write],
                                                   cwd=cwd, env=environment, stdout=subprocess.PIPE,
                                                   stderr=subprocess.STDOUT, pass_fds=(write,), text=True,
                                                   errors="replace")
                        os.close(write)
                        printed, _ = process.communicate(timeout=120)
                        with os.fdopen(read) as folder:
                            cwd = folder.read().strip() or cwd
                        output += printed
                        if process.returncode != 0:
                            failures.append("`%s` ended with status %d:\n%s" % (command, process.returncode, printed))
                elif kind == "text":
                    if marker and marker.startswith("file "):
                        name = os.path.join(cwd, marker[5:])
                        actual = open(name, encoding="latin-1").read().splitlines() if os.path.exists(name) else []
                        what = "the file " + marker[5:]
                    else:
                        actual, what = output.splitlines(), "the output"
                    missing = matches(lines, actual)
                    if missing is not None:
                        failures.append("%s lacks the guide's line %r; it reads:\n%s" % (what, missing, "\n".join(actual[-40:])))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print("check-guide: " + failure + "\n", file=sys.stderr)
    print("guide: %s" % ("%d differences" % len(failures) if failures else "every command as written"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
