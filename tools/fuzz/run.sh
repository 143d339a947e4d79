#!/bin/sh
# Builds the parser fuzz target with clang and runs it for a bounded time (default 60 s),
# seeded with the RFC 4475 messages.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
shared=${QUORVEX_SHARED_DIR:-$root/../shared}
CC=clang CXX=clang++ cmake -S "$here" -B "$out" -G Ninja >/dev/null
ninja -C "$out" fuzz_sip_parser
mkdir -p "$out/corpus"
cp "$shared"/testdata/sip-torture/*.dat "$out/corpus/" 2>/dev/null || true
"$out/fuzz_sip_parser" -max_total_time="$seconds" -max_len=8192 "$out/corpus"
