#!/usr/bin/env python3
"""Lays out the web build's site from the linked module, ready for any static host.

Usage: web_site.py MODULE_DIR SITE_DIR
  MODULE_DIR holds emcc's salvo.js, salvo.wasm and salvo.data. SITE_DIR is emptied and filled:
  - the module's three files under names that carry their content's hash (salvo.<16 hex>.wasm),
    the script minified with terser first, so a host may let browsers keep them for good;
  - index.html, naming those files (the script, and the wasm and data through locateFile);
  - the icons (web/icons.py), the manifest, and sw.js with the list of every file and a version
    made from all of them, so a new build installs a new offline copy;
  - beside every file its brotli (.br) and gzip (.gz) twin, for the host to send by the
    request's Accept-Encoding (scripts/web_serve.mjs does).
"""
import hashlib
import html
import json
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WEB = ROOT / "web"
MODULE_FILES = ("salvo.js", "salvo.wasm", "salvo.data")
ICON_SIZES = (192, 512)
# A launcher crops this one to its own shape (a circle, a squircle): its sky runs to every edge.
MASKABLE_ICON = "maskable-512"


def fail(message):
    sys.exit(f"web_site: {message}")


def hashed_name(name, data):
    stem, ext = name.rsplit(".", 1)
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:16]}.{ext}"


def minified_script(path):
    """The module's script through terser: compressed and its local names mangled. The names at its
    top level stay, since the page, its tests and its tools call them (salvoReport, HEAP8...)."""
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    done = subprocess.run(["terser", str(path), "--compress", "passes=2", "--mangle"], env=env,
                          capture_output=True)
    if done.returncode != 0 or not done.stdout:
        fail(f"terser could not minify {path}: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout


def fill(template, values):
    text = template.read_text(encoding="utf-8")
    for key, value in values.items():
        if f"@{key}@" not in text:
            fail(f"{template} has no @{key}@")
        text = text.replace(f"@{key}@", value)
    return text


def manifest(title):
    return json.dumps({
        "name": title, "short_name": title, "start_url": "./", "scope": "./", "display": "fullscreen",
        "orientation": "portrait", "background_color": "#000000", "theme_color": "#000000",
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": f"icon-{MASKABLE_ICON}.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }, ensure_ascii=False, indent=2) + "\n"


def compress(path):
    """Writes path.br and path.gz beside path; returns their sizes."""
    subprocess.run(["brotli", "--best", "--force", "--keep", str(path)], check=True)
    with open(path.with_name(path.name + ".gz"), "wb") as out:
        subprocess.run(["gzip", "-9", "--no-name", "--stdout", str(path)], stdout=out, check=True)
    return path.with_name(path.name + ".br").stat().st_size, path.with_name(path.name + ".gz").stat().st_size


def main():
    if len(sys.argv) != 3:
        fail("usage: web_site.py MODULE_DIR SITE_DIR")
    module, site = Path(sys.argv[1]), Path(sys.argv[2])
    for name in MODULE_FILES:
        if not (module / name).is_file():
            fail(f"no {module / name}: link the module first")
    title = json.loads((ROOT / "content/build_settings.json").read_text(encoding="utf-8"))["productTitle"]

    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)

    names = {}
    for name in MODULE_FILES:
        data = minified_script(module / name) if name.endswith(".js") else (module / name).read_bytes()
        names[name] = hashed_name(name, data)
        (site / names[name]).write_bytes(data)

    (site / "index.html").write_text(fill(WEB / "index.html", {
        "TITLE": html.escape(title),
        "SCRIPT": names["salvo.js"],
        # The script asks for its wasm and data by their plain names; the page hands it these.
        "MODULE_FILES": json.dumps({n: names[n] for n in ("salvo.wasm", "salvo.data")}),
    }), encoding="utf-8")
    subprocess.run([sys.executable, str(WEB / "icons.py"), str(site), *map(str, ICON_SIZES), MASKABLE_ICON],
                   check=True)
    (site / "manifest.webmanifest").write_text(manifest(title), encoding="utf-8")

    cached = ["./", "index.html", *names.values(), "manifest.webmanifest",
              *(f"icon-{size}.png" for size in (*ICON_SIZES, MASKABLE_ICON))]
    version = hashlib.sha256()
    for name in sorted(cached[1:]):
        version.update(name.encode() + b"\0" + (site / name).read_bytes())
    (site / "sw.js").write_text(fill(WEB / "sw.js", {
        "VERSION": version.hexdigest()[:16],
        "FILES": json.dumps(cached),
    }), encoding="utf-8")

    files = sorted(p for p in site.iterdir() if p.is_file())
    with ThreadPoolExecutor(max_workers=4) as pool:
        twins = list(pool.map(compress, files))
    plain = sum(p.stat().st_size for p in files)
    # What a browser that takes brotli receives: each file's smallest form, as the server picks.
    sent = sum(min(p.stat().st_size, br, gz) for p, (br, gz) in zip(files, twins))
    print(f"web: built {site}: {len(files)} files, {plain} bytes, {sent} as sent with brotli "
          f"({', '.join(f'{p.name} {min(p.stat().st_size, br, gz)}' for p, (br, gz) in zip(files, twins))})")


if __name__ == "__main__":
    main()
