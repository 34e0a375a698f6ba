#!/usr/bin/env python3
"""Subsets the game's CJK font to the glyphs its own texts use, for the web build.

The font the desktop reads (WenQuanYi Micro Hei, 5 MB) is too large for a page: the subset keeps
every character that appears in the game's sources and content (its text tables, the consent
text, level files), all of printable ASCII (numbers, labels built at run time) and the common
CJK and full-width punctuation.
Usage: web_font.py FONT OUT.ttf   (prints the number of characters kept)
"""
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Folders whose files may hold a text the player reads.
TEXT_FOLDERS = ["app", "core", "frontend", "runner", "AdEvent", "army", "gun", "finales", "scenes",
                "bot", "platform", "content", "web"]
TEXT_SUFFIXES = {".h", ".cpp", ".json", ".html", ".js"}
ALWAYS = "".join(chr(c) for c in range(0x20, 0x7F))
ALWAYS += "".join(chr(c) for c in range(0x3000, 0x3040))  # CJK punctuation
ALWAYS += "".join(chr(c) for c in range(0xFF01, 0xFF5F))  # full-width forms
ALWAYS += "×÷·—–…‘’“”•°±√←↑→↓★☆✓✔✕✖"


def game_characters():
    chars = set(ALWAYS)
    for folder in TEXT_FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in TEXT_SUFFIXES and path.is_file():
                chars.update(c for c in path.read_text(encoding="utf-8") if ord(c) >= 0x80)
    chars.discard("\ufeff")
    return "".join(sorted(chars))


def main():
    font, out = sys.argv[1], pathlib.Path(sys.argv[2])
    out.parent.mkdir(parents=True, exist_ok=True)
    text = game_characters()
    text_file = out.with_suffix(".txt")
    text_file.write_text(text, encoding="utf-8")
    subprocess.run(["pyftsubset", font, "--font-number=0", f"--text-file={text_file}",
                    f"--output-file={out}", "--no-hinting", "--desubroutinize",
                    "--layout-features=*", "--notdef-outline"], check=True)
    print(f"web_font: {len(text)} characters, {out.stat().st_size} bytes")


if __name__ == "__main__":
    main()
