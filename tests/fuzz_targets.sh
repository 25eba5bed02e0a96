#!/usr/bin/env bash
# The fuzz targets of fuzz/, built with clang's libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer into BUILD_DIR/fuzz, each run over its seed
# corpus (fuzz/corpus/NAME, only read) and a bounded number of new inputs.
# Usage: fuzz_targets.sh BUILD_DIR SOURCE_DIR
#   VELMORA_FUZZ_RUNS  inputs per target (default 50000)
#   VELMORA_FUZZ_SEED  libFuzzer's random seed (default 1, so that runs repeat)
set -euo pipefail
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
runs=${VELMORA_FUZZ_RUNS:-50000}
seed=${VELMORA_FUZZ_SEED:-1}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "SKIPPED: clang++ is not installed, so the fuzz targets are not built or run."
  echo "         dev/install-deps.sh installs clang and libclang-rt-14-dev."
  exit 77
fi

out="$build_dir/fuzz"
mkdir -p "$out/obj"
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Wall -Wextra -Wpedantic
       -fsanitize=address,undefined -fno-sanitize-recover=undefined -I "$source_dir")
read -r -a ticonv_cflags <<<"$(pkg-config --cflags ticonv)"
read -r -a ticonv_libs <<<"$(pkg-config --libs ticonv)"

# The project's code the targets reach, and the host seam they stand in for.
shared=(trackfile/Decode.cpp trackfile/Layout.cpp system/Charset.cpp system/Utf8.cpp machine/ConsoleLine.cpp
        machine/NumberSyntax.cpp machine/Keyboard.cpp machine/Key.cpp machine/InputWatch.cpp machine/Process.cpp
        events/Script.cpp hosts/NullHost.cpp system/ByteSink.cpp)
targets=(track_reader:TrackReaderFuzz.cpp number_line:NumberLineFuzz.cpp script_line:ScriptLineFuzz.cpp)

pids=()
objects=()
for source in "${shared[@]}"; do
  object="$out/obj/$(echo "$source" | tr / _).o"
  objects+=("$object")
  clang++ "${flags[@]}" -fsanitize=fuzzer-no-link "${ticonv_cflags[@]}" -c "$source_dir/$source" -o "$object" &
  pids+=($!)
done
for target in "${targets[@]}"; do
  name=${target%%:*}
  clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "$source_dir/fuzz/${target#*:}" -o "$out/obj/$name.o" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

status=0
for target in "${targets[@]}"; do
  name=${target%%:*}
  clang++ "${flags[@]}" -fsanitize=fuzzer "$out/obj/$name.o" "${objects[@]}" "${ticonv_libs[@]}" -o "$out/$name"
  # New inputs go to a corpus of this build's own; the seeds in the source
  # tree are only read.
  rm -rf "$out/corpus-$name"
  mkdir -p "$out/corpus-$name"
  echo "== $name: $runs inputs, seed $seed"
  if ! "$out/$name" -runs="$runs" -seed="$seed" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$out/$name-" -print_final_stats=1 \
      "$out/corpus-$name" "$source_dir/fuzz/corpus/$name" >"$out/$name.log" 2>&1; then
    tail -n 60 "$out/$name.log"
    echo "FAILED: $name (log: $out/$name.log; the failing input is in $out/$name-*)"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|#[0-9]+ *DONE)' "$out/$name.log" || true
  fi
done
exit $status
