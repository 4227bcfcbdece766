// SPDX-License-Identifier: MIT
// Runs of the program. Each run is a fresh instance of the program's module
// with a page of its own (page_contract.js). One that is given up (a new
// font, run again) is left waiting for ever and then collected.

// The current run: { page, instance, output, saved } (saved: the stamp of
// each font file glyedit may save).
let run = null;
let started = false;
// The page's files, unpacked once (page.js starts it).
let filesReady = null;

// The page's side of the program's calls into Module.page, for thisRun.
function pageHost(thisRun) {
  return {
    started,
    testFrames,
    substitution,
    retraces(n) { state.retraces = n; },
    show(memory, pointer, width, height, clockMs) {
      takePicture(memory, pointer, width, height);
      state.clockMs = clockMs;
      state.pictures += 1;
    },
    flushPicture,
    // Every wait of the program: a font glyedit saved since the last one
    // goes to the user now, before anything can end the run.
    waited() { if (config.editor) watchSaves(thisRun); },
    awaitFrame(onFrame) {
      frameWaiter = onFrame;
      requestFrame();
    },
    forgetFrame(onFrame) { if (frameWaiter === onFrame) frameWaiter = null; },
    tone,
    caption(text) {
      const name = show ? show.name : program;
      document.title = (text ? name + ' - ' + text : name) + ' · scrollkit';
      // glyedit marks a font with changes not saved: "FONT000.GLY * - ...".
      if (config.editor && !thisRun.page.dead) state.unsaved = /\.GLY \*/.test(text);
    },
    canvasSize() { return [canvas.width, canvas.height]; },
    offer: download,
    snapshot(kind, n, bytes) { state.snapshots.push({ kind, n, bytes }); },
  };
}

function startRun() {
  if (run) run.page.dead = true;
  if (audio) tone(0);
  state.phase = started ? 'running' : 'cover';
  state.exitCode = null;
  state.endLine = '';
  state.snapshots = [];
  state.retraces = 0;
  state.unsaved = false;
  state.runs += 1;
  againButton.hidden = true;
  const thisRun = { page: null, instance: null, output: [], saved: {} };
  thisRun.page = makeProgramPage(pageHost(thisRun));
  run = thisRun;
  createScrollkitProgram(moduleOptions(thisRun)).then((module) => { thisRun.instance = module; });
}

// The program's module as this run makes it: its page, its arguments, its
// output and its files.
function moduleOptions(thisRun) {
  const { page, output } = thisRun;
  return {
    page,
    thisProgram: program,
    arguments: args.slice(),
    print: (line) => output.push(line),
    printErr: (line) => { output.push(line); if (!page.dead) say(line); },
    preRun: [(module) => {
      thisRun.instance = module;
      // The program starts once the page's files are in its file system;
      // its wasm is compiled meanwhile.
      module.addRunDependency('page files');
      filesReady.then(() => {
        module.FS.mkdir('/pack');
        for (const [name, bytes] of Object.entries(files)) module.FS.writeFile('/pack/' + name, bytes);
        module.FS.chdir('/pack');
        if (config.editor) thisRun.saved[args[0] + '.GLY'] = fontStamp(thisRun);
        module.removeRunDependency('page files');
      });
    }],
    onExit: (code) => {
      if (config.editor) {
        // A save just before the end, with no wait after it, still reaches the user.
        watchSaves(thisRun);
        keepEditedFont(thisRun);
      }
      endRun(thisRun, exitLine(output, code), code);
    },
    onAbort: (what) => endRun(thisRun, program + ' failed: ' + what, -1),
  };
}

// What the page says when the program ends with `code`.
function exitLine(output, code) {
  const error = output.slice().reverse().find((line) => line.startsWith('Runtime error'));
  if (code === 255) return program + ' was stopped by Ctrl+Break (exit code 255).';
  // The test switch's stop at a keyboard read with no key (`--frames N`'s 124).
  const stop = output.slice().reverse().find((line) => line.startsWith('scrollkit: the key list'));
  if (code === 124 && stop) return program + ' stopped (exit code 124): ' + stop.slice('scrollkit: '.length);
  if (error) return program + ' stopped: ' + error + ' (exit code ' + code + ')';
  return program + ' ended with exit code ' + code + '.';
}

function endRun(thisRun, line, code) {
  const page = thisRun.page;
  if (page.dead) return;
  page.dead = true;
  tone(0);
  state.unsaved = false;
  state.phase = 'ended';
  state.exitCode = code;
  state.endLine = line;
  say(line, code !== 0);
  againButton.hidden = false;
  // The program's last picture, handed over as it ended.
  if (!frameShown) requestFrame();
}

// glyedit's font as it left it: the next run starts from it.
function keepEditedFont(thisRun) {
  const name = args[0] + '.GLY';
  try { files[name] = thisRun.instance.FS.readFile('/pack/' + name); } catch (error) { /* gone */ }
}

// The font file's stamp, from the start of the run on.
function fontStamp(thisRun) {
  try {
    const info = thisRun.instance.FS.stat('/pack/' + args[0] + '.GLY');
    return info.ino + ':' + info.mtime.getTime() + ':' + info.size;
  } catch (error) {
    return '';
  }
}

// glyedit's Alt+S: the saved font is offered as a download, every save of
// the run (each one a new file, so a new stamp).
function watchSaves(thisRun) {
  const { page, instance, saved } = thisRun;
  if (page.dead || !instance || !instance.FS || !config.editor) return;
  const name = args[0] + '.GLY';
  const stamp = fontStamp(thisRun);
  if (stamp === saved[name]) return;
  saved[name] = stamp;
  files[name] = instance.FS.readFile('/pack/' + name);
  say('Saved ' + name + ' in the page: it comes to you as a download.');
  download(name, files[name]);
}
