#!/bin/sh
# Builds the libFuzzer targets with clang and runs them.
#   fuzz/fuzz.sh build BUILD_DIR
#   fuzz/fuzz.sh run BUILD_DIR TARGET SECONDS
# A run first replays every kept crashing input of the target (fuzz/regressions/TARGET), then
# fuzzes for SECONDS on a scratch copy of the seed corpus (fuzz/corpus/TARGET, with the keywords
# of fuzz/TARGET.dict), so the checked-in corpus stays small. It fails when any input crashes;
# the input is left in BUILD_DIR/artifacts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
command=$1
build=$2

case "$command" in
build)
    [ -f "$build/build.ninja" ] || CXX=clang++-14 cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" --target fuzz_backup_decode fuzz_sshconfig_parse fuzz_markdown_blocks
    ;;
run)
    target=$3
    seconds=$4
    binary="$build/$target"
    if [ -d "$here/regressions/$target" ] && [ -n "$(ls -A "$here/regressions/$target")" ]; then
        "$binary" -runs=0 "$here"/regressions/"$target"/*
    fi
    corpus="$build/corpus/$target"
    dictionary=""
    [ -f "$here/$target.dict" ] && dictionary="-dict=$here/$target.dict"
    mkdir -p "$corpus" "$build/artifacts"
    cp -n "$here/corpus/$target"/* "$corpus"/ 2>/dev/null || true
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 $dictionary \
        -artifact_prefix="$build/artifacts/$target-" "$corpus"
    ;;
*)
    echo "usage: $0 build|run BUILD_DIR [TARGET SECONDS]" >&2
    exit 2
    ;;
esac
