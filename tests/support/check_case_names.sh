#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check_case_names.sh TEST_PROGRAM...: fails for every parameterised suite
# whose cases are only numbered (0, 1, 2, ...), that is, one without a
# name generator: CTest would name its cases by position, not by what
# they show.
set -euo pipefail
status=0
for program in "$@"; do
  unnamed=$("$program" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    suite ~ /\// {
      test = $1
      name = test; sub(/.*\//, "", name)
      sub(/\/[^\/]*$/, "", test)
      key = suite test
      count[key]++
      if (name != count[key] - 1) named[key] = 1
    }
    END { for (s in count) if (count[s] > 1 && !(s in named)) print s }')
  for suite in $unnamed; do
    echo "${program##*/}: $suite numbers its cases; give INSTANTIATE_TEST_SUITE_P a name generator"
    status=1
  done
done
exit $status
