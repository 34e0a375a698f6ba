// The page packs a subset of the CJK font (scripts/web_font.py): every text the game can show must
// have its glyphs there. The texts are those of the text tables and content files, and every
// label of every scene as the native program shows them while its bot plays.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { native, nativeReport, root } from './harness.mjs';

const subset = path.join(root, 'build/web/font/salvo.ttf');

function fontCharacters(file) {
  const script = 'import sys\nfrom fontTools.ttLib import TTFont\n'
    + 'sys.stdout.write(" ".join(str(c) for c in TTFont(sys.argv[1]).getBestCmap()))';
  const codes = execFileSync('/usr/bin/python3', ['-c', script, file], { encoding: 'utf8' });
  return new Set(codes.split(' ').map(Number));
}

// The string literals of the game's text tables and every string of its content files.
function tableTexts() {
  const texts = [];
  const tables = ['core/texts.h', 'frontend/texts.h', 'frontend/service_texts.h', 'runner/texts.h'];
  for (const file of tables) {
    const source = readFileSync(path.join(root, file), 'utf8');
    for (const m of source.matchAll(/"((?:[^"\\]|\\.)*)"/g)) texts.push(m[1]);
  }
  const walk = (dir) => readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? walk(full) : full.endsWith('.json') ? [full] : [];
  });
  for (const file of walk(path.join(root, 'content'))) {
    const strings = (value) => typeof value === 'string' ? [value]
      : value && typeof value === 'object' ? Object.values(value).flatMap(strings) : [];
    texts.push(...strings(JSON.parse(readFileSync(file, 'utf8'))));
  }
  return texts;
}

// Every label's text in every scene while the bot plays it for a while.
function shownTexts() {
  const texts = [];
  for (let scene = 0; scene <= 17; scene++) {
    // Long enough for a level's finale and its end panel.
    const level = scene >= 2 && scene <= 16;
    const r = nativeReport(['--scene', String(scene), '--autoplay', '--seconds', level ? '90' : '20']);
    for (const e of r.entities) if (e.text) texts.push(e.text);
  }
  return texts;
}

// Rich-text tags (<color=#fff>, <size=40>) are markup, not glyphs.
const glyphs = (text) => [...text.replace(/<\/?(color|size)(=[^>]*)?>/g, '')].filter((c) => c.trim() !== '');

test('every text the game can show has its glyphs in the page\'s font subset', { timeout: 600000 }, () => {
  assert.ok(statSync(native).isFile(), `the native program ${native}`);
  const font = fontCharacters(subset);
  const missing = new Map();
  for (const text of [...tableTexts(), ...shownTexts()])
    for (const c of glyphs(text))
      if (!font.has(c.codePointAt(0)) && !missing.has(c)) missing.set(c, text);
  assert.deepEqual([...missing].map(([c, text]) => `${c} (U+${c.codePointAt(0).toString(16)}) in "${text}"`), []);
});
