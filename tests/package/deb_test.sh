#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# deb_test.sh SOURCE BUILD CC CXX: makes the Debian package of the pack in
# the build folder BUILD (cpack -G DEB, the distribution's hardening flags;
# the folder is kept for the next run), unpacks it with dpkg-deb -x into
# a temporary root and checks what a user gets: the files, the programs run
# from there, the man pages, the desktop entries, the metainfo, the bash
# completion, the browser site and a page made from it, hardened binaries
# linking only system libraries, and lintian. Exits 77 (skipped) when
# dpkg-deb is missing.
set -euo pipefail
source=$1
build=$2
export CC=$3 CXX=$4

if ! command -v dpkg-deb >/dev/null; then
  echo "skipped: dpkg-deb is not installed (./setup installs dpkg-dev)"
  exit 77
fi

# The package ships the browser site, which Emscripten builds.
for tool in emcmake node; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is not installed (the package builds the browser site; ./setup web installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sktest-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Nothing the tools keep for later (caches, settings) outside this folder.
export HOME=$work/home XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
step() {  # step LOG COMMAND...: runs it, showing its log only when it fails
  local log=$work/$1
  shift
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "FAIL: $* (log above)" >&2
    exit 1
  fi
}

step configure.log cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DSCROLLKIT_DEB_BUILDFLAGS=ON -DSCROLLKIT_TESTS=OFF \
  -DSCROLLKIT_BENCH=OFF -DSCROLLKIT_SITE=ON
step build.log cmake --build "$build" -j "$(nproc)"
rm -f "$build"/scrollkit_*.deb
step cpack.log bash -c "cd '$build' && cpack -G DEB"
debs=("$build"/scrollkit_*.deb)
[[ -f ${debs[0]} ]] || { echo "FAIL: cpack made no scrollkit_*.deb" >&2; exit 1; }
deb=${debs[0]}
echo "package: ${deb##*/}"
dpkg-deb -f "$deb" Package Version Architecture Depends Section

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr

# ---- The files, where the install layout puts them ---------------------------
programs=(simple sinestrip bouncer linked pingpong colwave flybar bars water showtext glyedit)
expected=(bin/scrollkit share/scrollkit/FONT000.GLY share/scrollkit/FONT000.PAL
  share/scrollkit/players/simple.tpl
  share/applications/scrollkit-play.desktop share/applications/scrollkit-glyedit.desktop
  share/man/man1/scrollkit.1.gz share/man/man6/scrollkit-programs.6.gz
  share/bash-completion/completions/scrollkit
  share/metainfo/io.github.scrollkit.scrollkit.metainfo.xml
  share/doc/scrollkit/copyright share/doc/scrollkit/changelog.gz libexec/scrollkit/edit-font
  libexec/scrollkit/scrollkit-window.so libexec/scrollkit/scrollkit-video.so
  share/scrollkit/site/index.html share/mime/packages/scrollkit.xml)
for program in "${programs[@]}"; do
  expected+=("libexec/scrollkit/$program" "share/scrollkit/site/$program.html")
done
for size in 16 22 24 32 48 64 128 256; do
  for icon in scrollkit-play scrollkit-glyedit; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$icon.png")
  done
done
for file in "${expected[@]}"; do
  [[ -e $usr/$file ]] || fail "the package has no /usr/$file"
done
sh -n "$usr/libexec/scrollkit/edit-font" || fail "edit-font is no valid shell script"
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%wx%h' "$usr/share/icons/hicolor/${size}x${size}/apps/scrollkit-play.png" 2>/dev/null || true)
  [[ $got == "${size}x${size}" ]] || fail "the ${size}px icon is $got"
done
dpkg-deb -f "$deb" Recommends | grep -q 'bash-completion' || fail "Recommends names no bash-completion"
dpkg-deb -f "$deb" Depends | grep -q 'libsdl2' || fail "Depends (from shlibdeps) names no libsdl2"
dpkg-deb -f "$deb" Depends | grep -q 'libavcodec' ||
  fail "Depends (from shlibdeps) names no libavcodec (the video module's)"

# ---- The pack runs from the unpacked root ------------------------------------
scrollkit=$usr/bin/scrollkit
"$scrollkit" --version | grep -q '^scrollkit [0-9]' || fail "scrollkit --version"
# The help wraps the paragraph "Programs: ..." at 80 columns: read it whole.
listed=$("$scrollkit" --help | sed -n '/^Programs: /,/^$/p' | tr '\n' ' ' | sed 's/^Programs: //; s/ *$//')
for program in "${programs[@]}"; do
  [[ ", $listed," == *", $program,"* ]] || fail "scrollkit --help does not list $program"
done
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
# The tour: every demo of scrollkit play, headless, from any folder.
(cd "$elsewhere" && SDL_AUDIODRIVER=dummy "$scrollkit" play --headless --frames 3) ||
  fail "scrollkit play --headless --frames 3 from the unpacked root"
# One demo in the pack's data folder, as its own executable would run.
(cd "$usr/share/scrollkit" &&
  "$scrollkit" run --headless --frames 20 --png "$work/simple.png" simple) ||
  fail "scrollkit run --headless simple from the unpacked root"
[[ $(identify -format '%wx%h' "$work/simple.png" 2>/dev/null) == 320x200 ]] ||
  fail "the headless run wrote no 320x200 picture"
# A video, through the video module installed beside the programs.
(cd "$elsewhere" && "$scrollkit" run --headless --frames 10 --video "$work/simple.mp4" simple) ||
  fail "scrollkit run --headless --video from the unpacked root"
[[ -s $work/simple.mp4 ]] || fail "the headless run wrote no video"
# A page of a show, from the site the package ships.
cp "$source/docs/shows/scrollkit.show" "$elsewhere/"
(cd "$elsewhere" && "$scrollkit" page scrollkit.show -o "$work/scrollkit.html") ||
  fail "scrollkit page from the unpacked root"
grep -q 'const SCROLLKIT_SHOW = {"name":"scrollkit","effect":"colwave"' "$work/scrollkit.html" 2>/dev/null ||
  fail "the page made from the unpacked root holds no show"
# A DOS program, made from the players' templates the package ships.
(cd "$elsewhere" && "$scrollkit" export simple -o "$work/SIMPLE.COM") ||
  fail "scrollkit export simple from the unpacked root"
[[ -s $work/SIMPLE.COM ]] || fail "scrollkit export wrote no SIMPLE.COM"

# ---- Man pages, desktop entries, metainfo, completion ------------------------
for page in man1/scrollkit.1.gz man6/scrollkit-programs.6.gz; do
  text=$(MANWIDTH=80 man --warnings -l -P cat "$usr/share/man/$page" 2>"$work/man.err") ||
    fail "man -l $page"
  [[ -s $work/man.err ]] && fail "man -l $page warns: $(cat "$work/man.err")"
  grep -q "scrollkit" <<<"$text" || fail "man -l $page shows no scrollkit"
done
# scrollkit(1) carries every command of the command tree with its options.
manual=$(MANWIDTH=80 man -l -P cat "$usr/share/man/man1/scrollkit.1.gz" 2>/dev/null)
commands=$("$scrollkit" --help | sed -n '/^Commands:/,/^$/{/^  [a-z]/s/^  \([a-z-]*\).*/\1/p}')
[[ -n $commands ]] || fail "scrollkit --help lists no commands"
for command in $commands; do
  grep -q "^   scrollkit $command\$" <<<"$manual" || fail "scrollkit(1) has no section for $command"
  subcommands=$("$scrollkit" "$command" --help | sed -n '/^Commands:/,/^$/{/^  [a-z]/s/^  \([a-z-]*\).*/\1/p}')
  for subcommand in $subcommands; do
    grep -q "^   scrollkit $command $subcommand\$" <<<"$manual" ||
      fail "scrollkit(1) has no section for $command $subcommand"
  done
done
grep -q -- '--video-fps' <<<"$manual" || fail "scrollkit(1) lacks run's options (--video-fps)"
for section in "SHOW FILES" EXAMPLES FILES; do
  grep -q "^$section" <<<"$manual" || fail "scrollkit(1) has no $section section"
done
man -l -P cat "$usr/share/man/man6/scrollkit-programs.6.gz" 2>/dev/null | grep -q 'Alt+S' ||
  fail "scrollkit-programs(6) lacks the editor's keys"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr"/share/applications/*.desktop || fail "desktop-file-validate"
else
  fail "desktop-file-validate is not installed (desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
else
  fail "appstreamcli is not installed (appstream)"
fi
completion=$(cd "$usr/share/scrollkit" && PATH=$usr/bin:$PATH bash -c '
  source "$1"
  complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _scrollkit; echo "${COMPREPLY[*]}"; }
  complete_words scrollkit ""
  complete_words scrollkit run wa
  complete_words scrollkit run --keys "Esc Alt+"
  complete_words scrollkit font info FONT00
  complete_words scrollkit play sh
  complete_words scrollkit new x.show --effect co
  complete_words scrollkit run --vid
  complete_words scrollkit run ""
' - "$usr/share/bash-completion/completions/scrollkit")
mapfile -t lines <<<"$completion"
for command in run play new page font palette gallery --version; do
  [[ " ${lines[0]} " == *" $command "* ]] || fail "completion of commands lacks $command: ${lines[0]}"
done
[[ ${lines[1]} == water ]] || fail "completion of programs: ${lines[1]}"
[[ " ${lines[2]} " == *" Esc Alt+S "* ]] || fail "completion of key names: ${lines[2]}"
[[ " ${lines[3]} " == *" FONT000.GLY "* && " ${lines[3]} " == *" FONT000.PAL "* ]] ||
  fail "completion of font files: ${lines[3]}"
[[ ${lines[4]} == showtext ]] || fail "completion of play's programs: ${lines[4]}"
[[ ${lines[5]} == colwave ]] || fail "completion of new's effects: ${lines[5]}"
[[ " ${lines[6]} " == *" --video "* && " ${lines[6]} " == *" --video-fps "* ]] ||
  fail "completion of run's options: ${lines[6]}"
for program in "${programs[@]}"; do
  [[ " ${lines[7]} " == *" $program "* ]] || fail "completion of run's program lacks $program: ${lines[7]}"
done
# The file types the desktop entries open.
if command -v update-mime-database >/dev/null; then
  mime=$work/mime
  mkdir -p "$mime/packages"
  cp "$usr/share/mime/packages/scrollkit.xml" "$mime/packages/"
  update-mime-database "$mime" || fail "update-mime-database rejects scrollkit.xml"
  for type in x-scrollkit-font x-scrollkit-show; do
    [[ -f $mime/application/$type.xml ]] || fail "the file types lack application/$type"
  done
else
  fail "update-mime-database is not installed (shared-mime-info)"
fi
grep -q '^MimeType=application/x-scrollkit-show;' "$usr/share/applications/scrollkit-play.desktop" ||
  fail "the tour's desktop entry opens no show"
grep -q '^Exec=.*scrollkit play %f$' "$usr/share/applications/scrollkit-play.desktop" ||
  fail "the tour's desktop entry takes no file"
grep -q '^MimeType=application/x-scrollkit-font;' "$usr/share/applications/scrollkit-glyedit.desktop" ||
  fail "the editor's desktop entry opens no font"

# ---- Hardened binaries that link system libraries only -----------------------
# Every ELF file of the package, whatever programs it holds.
binaries=()
while IFS= read -r -d '' file; do
  [[ $(head -c 4 "$file" | od -An -c | tr -d ' ') == 177ELF ]] && binaries+=("$file")
done < <(find "$usr" -type f -print0)
((${#binaries[@]} > ${#programs[@]})) || fail "only ${#binaries[@]} binaries in the package"
fortified=0
for binary in "${binaries[@]}"; do
  name=${binary#"$root"}
  readelf -hW "$binary" | grep -q 'Type: *DYN' || fail "$name is not position independent"
  readelf -lW "$binary" | grep -q 'GNU_RELRO' || fail "$name has no read-only relocations"
  readelf -dW "$binary" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$name is not bound at start"
  symbols=$(readelf -sW --dyn-syms "$binary")
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
  grep -Eq '__[a-z_]+_chk@' <<<"$symbols" && fortified=$((fortified + 1))
  readelf -SW "$binary" | grep -q '\.debug_' && fail "$name is not stripped"
  while read -r library; do
    dpkg -S "$library" >/dev/null 2>&1 || dpkg -S "$(readlink -f "$library")" >/dev/null 2>&1 ||
      fail "$name links $library, which no installed Debian package holds"
  done < <(ldd "$binary" | awk '/=>/ { if ($3 == "not") print "missing:" $1; else print $3 }')
done
((fortified > 0)) || fail "no binary calls fortified functions (_FORTIFY_SOURCE)"

# ---- lintian: no error --------------------------------------------------------
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" | tee "$work/lintian.txt" || fail "lintian reports errors"
  echo "lintian: $(grep -c '^E:' "$work/lintian.txt" || true) errors, $(grep -c '^W:' "$work/lintian.txt" || true) warnings"
else
  fail "lintian is not installed"
fi

((failures == 0)) || exit 1
echo "ok: the package builds, unpacks and runs"
