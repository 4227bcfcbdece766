#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A program joins the pack by its one scrollkit_program() statement: a test
# build of these sources adds the stand-in of standin/ (-DSCROLLKIT_TEST_STANDIN=ON)
# and every reader of the roster has it.
#   standin_test.sh configured SOURCE BUILD CC CXX
#       configures BUILD and checks the files made at configure time: the
#       tool's table, the roster of the site and bench/run, the tour's
#       menu lines, the bash completion and the bench's targets
#   standin_test.sh built SOURCE BUILD
#       builds scrollkit, the stand-in and its frame bench in BUILD; runs it
#       through `scrollkit run`, lists its benchmarks and makes its site page
# BUILD is kept, so a second run builds only what changed.
set -euo pipefail

stage=$1
source_dir=$2
build=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/scrollkit-roster.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "standin_test: $*" >&2
  exit 1
}

# The file must hold the line exactly.
expect_line() {
  local file=$1 line=$2
  [[ -f $file ]] || fail "$file was not made"
  grep -qxF -- "$line" "$file" || fail "$file lacks the line: $line"
}

description="the roster test's \`standin\`: a line of text crawls along the top"

check_configured() {
  local cc=$1 cxx=$2
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DSCROLLKIT_WERROR=ON \
    -DSCROLLKIT_TESTS=OFF -DSCROLLKIT_BENCH=ON -DSCROLLKIT_TEST_STANDIN=ON \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "cmake could not configure $build"; }

  # `scrollkit run` and `play`, the show files: the compiled table, the
  # stand-in last, after the editor.
  local table=$build/roster/include/roster_programs.h
  expect_line "$table" '    {"standin", Kind::kDemo, "FONT000", true},'
  grep -B1 -F '{"standin"' "$table" | grep -qF '{"glyedit", Kind::kEditor, "", false},' ||
    fail "$table does not list the stand-in after glyedit, in the statements' order"

  # The site's and bench/run's roster.
  python3 - "$build/roster/programs.json" "$description" <<'EOF' || fail "the roster's JSON"
import json, sys
programs = json.load(open(sys.argv[1]))["programs"]
last = programs[-1]
want = {"name": "standin", "kind": "demo", "font": "FONT000", "description": sys.argv[2], "show": True}
if last != want:
    sys.exit(f"{sys.argv[1]}: the last program is {last}, not {want}")
if [p["name"] for p in programs].count("standin") != 1:
    sys.exit(f"{sys.argv[1]}: standin is listed more than once")
EOF

  # The tour's menu: its line without the backquotes.
  expect_line "$build/tour/lines.txt" "standin	${description//\`/}"

  # The bash completion: a program of `scrollkit run` and `play`, an effect
  # of `scrollkit new --effect`.
  local completion=$build/packaging/scrollkit.bash-completion
  [[ -f $completion ]] || fail "$completion was not made"
  local replies
  replies=$(cd "$work" && bash -c '
    source "$1"
    complete_words() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _scrollkit; echo "${COMPREPLY[*]}"; }
    complete_words scrollkit run stan
    complete_words scrollkit play stan
    complete_words scrollkit new x.show --effect stan
  ' - "$completion")
  [[ $replies == $'standin\nstandin\nstandin' ]] || fail "the completion of $completion: $replies"

  # The bench: a frame bench of its own, as every demo has.
  cmake --build "$build" -- -t targets all >"$work/targets.txt"
  grep -q '^frame_bench_standin:' "$work/targets.txt" ||
    fail "no frame_bench_standin target in $build (is Google Benchmark installed?)"
}

check_built() {
  cmake --build "$build" --target scrollkit standin frame_bench_standin >"$work/build.log" 2>&1 ||
    { tail -50 "$work/build.log" >&2; fail "cmake could not build the stand-in in $build"; }

  # The paragraph "Programs: ..." is wrapped at 80 columns: read it whole.
  "$build/scrollkit" --help | sed -n '/^Programs: /,/^$/p' | tr '\n' ' ' |
    grep -q '^Programs: .*, glyedit, standin *$' ||
    fail "scrollkit --help does not name the stand-in last"
  (cd "$work" && "$build/scrollkit" run --headless --frames 1 standin) ||
    fail "scrollkit run --headless --frames 1 standin failed"
  (cd "$work" && "$build/scrollkit" run --headless --frames 2 --dump "$work/dump" standin) ||
    fail "scrollkit run --headless --frames 2 --dump standin failed"
  [[ -n $(ls -A "$work/dump") ]] || fail "the stand-in's run dumped no frames"

  (cd "$build" && ./frame_bench_standin --benchmark_list_tests) >"$work/benchmarks.txt" ||
    fail "frame_bench_standin --benchmark_list_tests failed"
  grep -q '^standin/frame' "$work/benchmarks.txt" || fail "frame_bench_standin lists no standin/frame"

  # The site: its card on the index and its page with its font, from the
  # roster alone (the program's module is a stand-in too: no Emscripten here).
  mkdir -p "$work/programs"
  echo '/* the stand-in program module */' >"$work/programs/standin.js"
  node "$source_dir/web/site/make_site.mjs" --programs "$work/programs" --data "$build" \
    --root "$source_dir" --roster "$build/roster/programs.json" --out "$work/site" standin ||
    fail "make_site.mjs could not make the stand-in's site"
  grep -qF "<b>standin</b><span>the roster test's <code>standin</code>: a line of text crawls along the top</span>" \
    "$work/site/index.html" || fail "the site's index has no card of the stand-in"
  grep -qF '"font":"FONT000"' "$work/site/standin.html" || fail "the stand-in's page does not carry FONT000"
}

case $stage in
  configured) check_configured "$4" "$5" ;;
  built) check_built ;;
  *) fail "the stage is configured or built, not $stage" ;;
esac
