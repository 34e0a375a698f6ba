"""What the start-up scripts (cold_start, startup) share: finding the program and the floor programs
built beside it, timing a launch to its first drawn frame (the game's and a floor's, in turns), and
a display for the window (Xvfb when there is none)."""
import contextlib
import os
import shutil
import statistics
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


def floor_program(binary, name, tool):
    """A floor program of the build the game's program comes from (bench/floor_start, a process
    that loads the game's shared libraries and exits; bench/floor_window, a bare window that clears
    and shows once)."""
    path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(binary))), "bench", name)
    if not os.access(path, os.X_OK):
        raise SystemExit("%s: no floor program at %s (build the bench targets of the same preset)" % (tool, path))
    return path


def needed_libraries(binary):
    """The shared libraries the program names (its DT_NEEDED entries), or None without readelf."""
    if not shutil.which("readelf"):
        return None
    out = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True, check=True).stdout
    return sorted(line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line)


def check_same_libraries(floor, binary, tool):
    """The start floor means something only while it loads what the program loads."""
    ours, theirs = needed_libraries(floor), needed_libraries(binary)
    if ours is not None and ours != theirs:
        raise SystemExit("%s: %s loads %s, but %s loads %s: rebuild the floor beside the program"
                         % (tool, floor, ", ".join(ours), binary, ", ".join(theirs)))


def beside_floor(cmd, floor_cmd, env, runs, tool):
    """The game's and the floor's launches to their first frame, taken in turns so that both see
    the same load on the machine: (game times, floor times) in milliseconds."""
    first_frame_ms(floor_cmd, env, tool)  # warms the disk cache
    game, floor = [], []
    for _ in range(runs):
        game.append(first_frame_ms(cmd, env, tool))
        floor.append(first_frame_ms(floor_cmd, env, tool))
    return game, floor


def floor_line(name, game, floor):
    """One line: the game's median and fastest, the floor's, and their ratio (of the medians)."""
    median, floor_median = statistics.median(game), statistics.median(floor)
    return ("%-26s %7.1f ms (median of %d), fastest %.1f ms; floor %.1f ms, fastest %.1f ms; %.2f x the floor"
            % (name, median, len(game), min(game), floor_median, min(floor), median / floor_median))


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
