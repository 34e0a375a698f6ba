"""What the start-up scripts (cold_start, startup) share: finding the program, timing a launch to
its first drawn frame, and a display for the window (Xvfb when there is none)."""
import contextlib
import os
import shutil
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST_FRAME = "first frame drawn at monotonic"


def take_int_options(args, defaults):
    """Removes `--flag N` pairs named in `defaults` from args; returns every flag's value."""
    options = dict(defaults)
    for flag in options:
        if flag in args:
            i = args.index(flag)
            options[flag] = int(args[i + 1])
            del args[i:i + 2]
    return options


def program(args, tool):
    """The game's program: the first argument, or the release build."""
    binary = args[0] if args else os.path.join(ROOT, "build/release/app/salvo")
    if not os.access(binary, os.X_OK):
        raise SystemExit("%s: no program at %s (build the release preset first)" % (tool, binary))
    return binary


def first_frame_ms(cmd, env, tool):
    """Milliseconds from the launch to the program's first-frame line on stderr (it runs with
    --timing); the program is stopped then."""
    start = time.monotonic_ns()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
    try:
        for line in proc.stderr:
            if FIRST_FRAME in line:
                return (int(line.split()[-2]) - start) / 1e6
        raise SystemExit("%s: %s ended without drawing a frame (exit %s)" % (tool, cmd[0], proc.wait()))
    finally:
        proc.kill()
        proc.wait()


@contextlib.contextmanager
def display(env):
    """Sets env["DISPLAY"] to a display the window can open on: the desktop's, or an Xvfb started
    for the block. Yields False when there is neither."""
    if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"):
        yield True
        return
    if not shutil.which("Xvfb"):
        yield False
        return
    # Xvfb picks a free display and writes its number to standard output once it is ready.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "720x1280x24"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    env["DISPLAY"] = ":" + xvfb.stdout.readline().strip()
    try:
        yield True
    finally:
        xvfb.kill()
        xvfb.wait()
