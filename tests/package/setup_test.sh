#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# setup_test.sh SOURCE: what each ./setup command asks apt for, on a system
# that has nothing installed: dpkg-query and apt-get are stand-ins of the
# test's own, which record what they are asked and install nothing (the
# stand-in apt-get fails, so setup stops before it builds). Also --help.
set -euo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/sktest-setup-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A copy of setup, so that nothing runs in the source tree.
cp "$source/setup" "$work/setup"
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
[ "$1" = update ] && exit 0
echo "$@" >"$SETUP_TEST_ASKED"
exit 1
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

asked() {  # asked COMMAND: the packages ./setup COMMAND asks apt-get to install
  rm -f "$work/asked"
  (cd "$work" && PATH=$work/bin:$PATH SETUP_TEST_ASKED=$work/asked ./setup "$1" >/dev/null 2>&1) &&
    fail "./setup $1 went on without its packages"
  [[ -f $work/asked ]] || { fail "./setup $1 asked apt-get for nothing"; return; }
  sed 's/^install -y -q --no-install-recommends //' "$work/asked"
}
has() { [[ " $1 " == *" $2 "* ]]; }

play=$(asked play)
build=$(asked build)
web=$(asked web)
test=$(asked test)
for package in cmake libsdl2-dev libavcodec-dev libtomlplusplus-dev; do
  for command in play build web test; do
    has "${!command}" "$package" || fail "./setup $command does not install $package"
  done
done
for package in emscripten chromium clang-14 valgrind lintian xvfb libgtest-dev libbenchmark-dev; do
  has "$play" "$package" && fail "./setup play installs $package"
  has "$test" "$package" || fail "./setup test does not install $package"
done
for package in libgtest-dev libgmock-dev libbenchmark-dev; do
  has "$build" "$package" || fail "./setup build does not install $package"
done
for package in emscripten chromium; do
  has "$web" "$package" || fail "./setup web does not install $package"
  has "$build" "$package" && fail "./setup build installs $package"
done
has "$web" valgrind && fail "./setup web installs valgrind"

help=$("$work/setup" --help) || fail "./setup --help ends with status $?"
for command in play build test web; do
  grep -q "^  $command " <<<"$help" || fail "./setup --help does not tell $command"
done
status=0
"$work/setup" nonsense >/dev/null 2>"$work/usage" || status=$?
((status == 64)) || fail "./setup nonsense ends with status $status, not 64"
grep -q '^usage: ./setup' "$work/usage" || fail "./setup nonsense shows no usage on stderr"

((failures == 0)) || exit 1
echo "ok: each setup command asks for its own packages"
