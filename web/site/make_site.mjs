// SPDX-License-Identifier: MIT
// Makes the site: index.html and one self-contained page per program (the
// program's module with its wasm, its data files, the page's script and
// style, all inside one .html).
//   node make_site.mjs --programs DIR --data NATIVE_BUILD --root TREE --roster FILE
//                      --out DIR [--shows DIR] NAME...
// What each program is comes from the roster the build wrote (--roster, made
// from the programs' scrollkit_program statements): its line and the font a
// demo plays. The shows
// of --shows (NAME.show, with NAME.png as their picture) are listed too; their
// pages are made by `scrollkit page` from the effects' pages.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const kMaxPageBytes = 1024 * 1024;
const kEditor = 'glyedit';
const kEditorFont = 'FONT000';
// The site's icon, inline so that a page works wherever it is: a dark
// screen with two strips of colour running across it.
const kIcon = 'data:image/svg+xml,' + encodeURIComponent(
  "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 12'>" +
  "<rect width='16' height='12' rx='1.5' fill='#102'/>" +
  "<rect y='3' width='16' height='2' fill='#8cf'/><rect y='7' width='16' height='2' fill='#fc4'/></svg>");
// The site's mark beside its index.html: a page that finds it links to the
// index (page.js's linkTheIndex), one passed on by itself does not.
const kIndexMark = 'index.js';

function parseArguments(argv) {
  const options = { names: [] };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i].startsWith('--')) options[argv[i].slice(2)] = argv[++i];
    else options.names.push(argv[i]);
  }
  for (const needed of ['programs', 'data', 'root', 'roster', 'out']) {
    if (!options[needed]) throw new Error('make_site: --' + needed + ' is missing');
  }
  return options;
}

// {"programs": [{"name": "simple", "font": "FONT000", "description": "...", ...}]}
function readRoster(file) {
  let programs;
  try {
    programs = JSON.parse(fs.readFileSync(file, 'utf8')).programs;
  } catch (error) {
    throw new Error(`make_site: cannot read the roster ${file}: ${error.message}`);
  }
  if (!Array.isArray(programs)) throw new Error(`make_site: the roster ${file} lists no programs`);
  const roster = {};
  for (const program of programs) roster[program.name] = program;
  return roster;
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
}

// The README writes `code` in its lines.
function lineHtml(text) {
  return escapeHtml(text).replace(/`([^`]+)`/g, '<code>$1</code>');
}

function fill(template, values) {
  return template.replace(/@([A-Z_]+)@/g, (all, key) => (key in values ? values[key] : all));
}

function inlineScript(text) {
  return text.replace(/<\/script/gi, '<\\/script');
}

// The page's scripts, in order: each holds one part of the page, and all of
// them share one function of the page, which the last one starts.
const kPageScripts = ['page_state.js', 'page_contract.js', 'page_files.js', 'page_picture.js',
  'page_scaling.js', 'page_sound.js', 'page_run.js', 'page_keys.js', 'page.js'];

function pageScript() {
  const parts = kPageScripts.map((file) => `// ---- ${file}\n` + fs.readFileSync(path.join(here, file), 'utf8'));
  return `'use strict';\n(() => {\n${parts.join('\n')}})();\n`;
}

// The page's contract (page_contract.js) and the browser host's calls name
// the same entries of Module.page: the EM_JS lists use every entry and no
// other, and the page the contract makes holds every one; the key flags
// are the host's KeyFlag. Returns what differs, one line each.
function pageContractErrors(root) {
  const contract = fs.readFileSync(path.join(here, 'page_contract.js'), 'utf8');
  const { entries, page, keyFlags } = vm.runInNewContext(contract + `
    ({ entries: kPageEntries, page: makeProgramPage({}), keyFlags: kKeyFlag })`);
  const used = new Set();
  const hostFile = (file) => fs.readFileSync(path.join(root, 'vpc', 'hosts', 'web', file), 'utf8');
  for (const file of ['browser_host.cpp', 'browser_show.cpp']) {
    for (const match of hostFile(file).matchAll(/Module\.page\.(\w+)/g)) used.add(match[1]);
  }
  const errors = [];
  // enum KeyFlag { kDown = 1, ... kCapsLock = 32, ... }: down, capsLock.
  const hostFlags = {};
  const flagEnum = hostFile('browser_host.cpp').match(/enum KeyFlag[^{]*\{([^}]*)\}/);
  for (const match of (flagEnum ? flagEnum[1] : '').matchAll(/k(\w)(\w*) = (\d+)/g)) {
    hostFlags[match[1].toLowerCase() + match[2]] = Number(match[3]);
  }
  if (JSON.stringify(hostFlags) !== JSON.stringify({ ...keyFlags })) {
    errors.push(`the key flags differ: browser_host.cpp's KeyFlag is ${JSON.stringify(hostFlags)}, page_contract.js's kKeyFlag ${JSON.stringify({ ...keyFlags })}`);
  }
  for (const name of used) {
    if (!entries.includes(name)) errors.push(`the browser host uses Module.page.${name}, which page_contract.js does not list`);
  }
  for (const name of entries) {
    if (!used.has(name)) errors.push(`page_contract.js lists ${name}, which the browser host never uses`);
    if (!(name in page)) errors.push(`page_contract.js lists ${name}, which makeProgramPage does not make`);
  }
  return errors;
}

function packFonts(data) {
  return fs.readdirSync(data).filter((name) => /^FONT\d+\.GLY$/.test(name)).map((name) => name.slice(0, -4)).sort();
}

function makePage(options, name, line, demoFont) {
  const template = fs.readFileSync(path.join(here, 'page.html'), 'utf8');
  const files = {};
  const addFont = (font) => {
    for (const ending of ['.GLY', '.PAL']) {
      // Gzipped: the fonts shrink to a seventh, and the page unpacks them itself.
      const bytes = fs.readFileSync(path.join(options.data, font + ending));
      files[font + ending] = zlib.gzipSync(bytes, { level: 9 }).toString('base64');
    }
  };
  const editor = name === kEditor;
  const font = editor ? null : demoFont;
  if (editor) packFonts(options.data).forEach(addFont);
  else if (font) addFont(font);
  // The program's still from the gallery shows under the cover until the
  // page is started, in place of its first frame (simple's is near black).
  const stillFile = path.join(options.root, 'docs', 'gallery', name + '.png');
  const still = fs.existsSync(stillFile)
    ? 'data:image/png;base64,' + fs.readFileSync(stillFile).toString('base64') : null;
  const config = { program: name, args: editor ? [kEditorFont] : [], files, font, editor, still };
  const program = fs.readFileSync(path.join(options.programs, name + '.js'), 'utf8');
  return fill(template, {
    NAME: escapeHtml(name),
    ICON: kIcon,
    LINE: lineHtml(line),
    CSS: fs.readFileSync(path.join(here, 'page.css'), 'utf8'),
    CONFIG: inlineScript(JSON.stringify(config)),
    PROGRAM: inlineScript(program),
    PAGE_JS: inlineScript(pageScript()),
  });
}

// The project's own shows: name, picture and the effect each one plays.
function listShows(folder) {
  if (!folder) return [];
  return fs.readdirSync(folder).filter((file) => file.endsWith('.show')).sort().map((file) => {
    const name = file.slice(0, -'.show'.length);
    const effect = (fs.readFileSync(path.join(folder, file), 'utf8').match(/^effect\s*=\s*"(\w+)"/m) || [])[1];
    return { name, effect: effect || '?', picture: path.join(folder, name + '.png') };
  });
}

function card(name, picture, line) {
  const image = fs.existsSync(picture)
    ? `<img src="data:image/png;base64,${fs.readFileSync(picture).toString('base64')}" alt="${escapeHtml(name)}" width="320" height="240">`
    : '';
  return `<a class="card" href="${escapeHtml(name)}.html">${image}<b>${escapeHtml(name)}</b><span>${line}</span></a>`;
}

function makeIndex(options, names, lines, shows) {
  const cards = names.map((name) =>
    card(name, path.join(options.root, 'docs', 'gallery', name + '.png'), lineHtml(lines[name] || '')));
  const showCards = shows.map((show) =>
    card(show.name, show.picture, lineHtml(`a show: \`${show.effect}\` with its own text and font`)));
  return `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="${kIcon}">
<title>scrollkit · the pack in your browser</title>
<style>
body { margin: 0; padding: 16px; background: #000; color: #ccc; font: 15px/1.4 system-ui, sans-serif; }
h1 { color: #fff; margin: 0 0 4px; font-size: 1.5em; }
h2 { color: #fff; margin: 24px 0 4px; font-size: 1.2em; }
.grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(250px, 1fr)); gap: 14px; margin-top: 14px; }
.card { display: flex; flex-direction: column; gap: 4px; color: #ccc; text-decoration: none;
  background: #111; border: 1px solid #333; border-radius: 6px; padding: 8px; }
.card:hover, .card:focus { border-color: #8cf; }
.card img { width: 100%; height: auto; aspect-ratio: 4 / 3; image-rendering: pixelated; background: #000; }
.card b { color: #fff; font-size: 1.1em; }
code { color: #fff; }
</style>
</head>
<body>
<h1>scrollkit</h1>
<p>VGA-era text scrollers and their font editor, running in the page. Each page is one
file: save it and open it from disk, or pass it on. Any key ends a demo (a tap on a
phone); drop a .GLY font with its .PAL on a page to play it with that font.</p>
<div class="grid">
${cards.join('\n')}
</div>
${shows.length ? `<h2>Shows</h2>
<p>A show is an effect with a text and a font of its own (<code>scrollkit new</code>); its page
is made with <code>scrollkit page NAME.show</code>.</p>
<div class="grid">
${showCards.join('\n')}
</div>` : ''}
</body>
</html>
`;
}

function main() {
  const options = parseArguments(process.argv.slice(2));
  const roster = readRoster(options.roster);
  const lines = Object.fromEntries(Object.values(roster).map((program) => [program.name, program.description]));
  fs.mkdirSync(options.out, { recursive: true });
  const contractErrors = pageContractErrors(options.root);
  for (const error of contractErrors) console.error('make_site: ' + error);
  if (contractErrors.length) process.exit(1);
  let failed = false;
  for (const name of options.names) {
    const page = makePage(options, name, lines[name] || '', roster[name]?.font ?? null);
    const bytes = Buffer.byteLength(page);
    if (bytes > kMaxPageBytes) {
      console.error(`make_site: ${name}.html is ${bytes} bytes, more than ${kMaxPageBytes}`);
      failed = true;
    }
    fs.writeFileSync(path.join(options.out, name + '.html'), page);
  }
  const shows = listShows(options.shows);
  for (const show of shows) {
    if (options.names.includes(show.name)) {
      console.error(`make_site: the show ${show.name}.show has the name of a program; its page would replace the program's`);
      failed = true;
    }
  }
  fs.writeFileSync(path.join(options.out, 'index.html'), makeIndex(options, options.names, lines, shows));
  fs.writeFileSync(path.join(options.out, kIndexMark),
    '// SPDX-License-Identifier: MIT\n// The mark of the scrollkit site: a page beside it links to index.html.\n');
  if (failed) process.exit(1);
}

main();
