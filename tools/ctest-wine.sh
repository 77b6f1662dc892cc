#!/usr/bin/env bash
# Runs the Windows build's tests under wine; the tests that fail get one more
# run, alone, and are named either way. Now and then wine fails to start a
# program at all (seen once in CI: a test with no output at all after 0.09 s,
# where it takes 0.15 s and passes on every other run). A steady fault fails
# both runs; the native suites, which run each test once, are where a flaky
# one shows.
# usage: tools/ctest-wine.sh BUILD_DIRECTORY JOBS
set -uo pipefail
cd "$1" || exit 2
# A program under wine starts and answers more slowly than natively: the
# timed tests stretch their waits by this factor (tests/build_speed.h).
export TEST_SLOW_FACTOR="${TEST_SLOW_FACTOR:-3}"
ctest --output-on-failure -j "$2" && exit 0
echo "ctest-wine: running the failed tests once more, alone:"
cat Testing/Temporary/LastTestsFailed.log
ctest --rerun-failed --output-on-failure || exit $?
echo "ctest-wine: they passed when run again; their first output is above"
