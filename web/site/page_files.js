// SPDX-License-Identifier: MIT
// The page's files, the show's text and files, downloads, and the fonts a
// user gives the page: glyedit's list, a drop or the file picker.

// The page's files: name -> bytes. A run starts from these; a font that
// the program saved comes back into them when it ends.
const files = {};

function fromBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function unpackFiles() {
  for (const [name, text] of Object.entries(config.files)) {
    const stream = new Blob([fromBase64(text)]).stream().pipeThrough(new DecompressionStream('gzip'));
    files[name] = new Uint8Array(await new Response(stream).arrayBuffer());
  }
  // A show's files are kept as they are (base64 only).
  for (const [name, text] of Object.entries(show ? show.files : {})) files[name] = fromBase64(text);
}

// The program's arguments: glyedit's font, which the user may change.
let args = config.args.slice();
// What the browser host hands the kit in place of the program's own text,
// font and palette (vpc/hosts/web/browser_show.cpp).
const substitution = show ? { hasText: show.hasText, lines: show.lines.map(fromBase64),
  font: show.font, palette: show.palette } : null;

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.className = 'download';
  link.textContent = 'Download ' + name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  state.downloads.push(name);
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// glyedit's list of the fonts in the page.
function refillFontList() {
  fontList.textContent = '';
  for (const name of Object.keys(files).filter((n) => n.endsWith('.GLY')).sort()) {
    const option = document.createElement('option');
    option.value = option.textContent = name.slice(0, -4);
    fontList.appendChild(option);
  }
  fontList.value = args[0];
}

function chooseListedFont() {
  args = [fontList.value];
  say('Editing ' + args[0] + '.GLY');
  startRun();
  canvas.focus();
}

// The names a show page keeps its font and palette under.
const kShowFont = 'SHOW';

// A dropped or picked .GLY (with its .PAL): glyedit edits it, a show or a
// demo plays it in place of its own font. Returns what the page says, or
// null when the font is not used.
function useFont(glyName, glyBytes, palName, palBytes) {
  const given = glyName + (palName ? ' and ' + palName : '');
  if (config.editor) {
    const stem = glyName.replace(/\.gly$/i, '').toUpperCase();
    files[stem + '.GLY'] = glyBytes;
    if (palBytes) files[stem + '.PAL'] = palBytes;
    else if (!files[stem + '.PAL']) files[stem + '.PAL'] = files[args[0] + '.PAL'];
    args = [stem];
    refillFontList();
    return 'Editing ' + given + (palBytes ? '' : ' with the colours of the last font') + '.';
  }
  if (substitution) {
    // A show plays a dropped font in place of its own.
    files[kShowFont + '.GLY'] = glyBytes;
    substitution.font = '/pack/' + kShowFont + '.GLY';
    if (palBytes) {
      files[kShowFont + '.PAL'] = palBytes;
      substitution.palette = '/pack/' + kShowFont + '.PAL';
    }
    return show.name + ' plays ' + given + ' in place of its font.';
  }
  if (config.font) {
    files[config.font + '.GLY'] = glyBytes;
    if (palBytes) files[config.font + '.PAL'] = palBytes;
    return program + ' plays ' + given + ' in place of ' + config.font + '.';
  }
  return null;
}

async function takeFonts(list) {
  const all = Array.from(list);
  const gly = all.find((file) => /\.gly$/i.test(file.name));
  const pal = all.find((file) => /\.pal$/i.test(file.name));
  if (!gly) {
    say('Drop a .GLY font file (with its .PAL) to use it here.', true);
    return;
  }
  const glyBytes = new Uint8Array(await gly.arrayBuffer());
  const palBytes = pal ? new Uint8Array(await pal.arrayBuffer()) : null;
  const line = useFont(gly.name, glyBytes, pal ? pal.name : null, palBytes);
  if (line === null) {
    say(program + ' carries its font inside the program: a dropped font is not used.', true);
    return;
  }
  say(line);
  startRun();
  canvas.focus();
}
