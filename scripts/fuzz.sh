#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang and the sanitizers in
# build-fuzz/ (or $QEN_FUZZ_BUILD_DIR), writes their seed corpora and
# dictionaries, and runs every target (or the targets named as arguments)
# for $QEN_FUZZ_SECONDS seconds each, 20 by default, $QEN_FUZZ_JOBS at a
# time (all processors by default). A crash, sanitizer report, leak, timeout
# or excess of memory fails the run: the script prints the target's report
# and the input that caused it, which stays in build-fuzz/fuzz-artifacts/.
# Inputs that reach new code collect in build-fuzz/fuzz-corpus/<target> and
# serve the next run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QEN_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${QEN_FUZZ_SECONDS:-20}
jobs=${QEN_FUZZ_JOBS:-$(nproc)}
# Longest time one input may take, and the memory one target may use.
input_timeout=10
rss_limit_mb=2048

"$root/scripts/install-deps.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DQEN_FUZZ=ON -DQEN_BUILD_TESTS=OFF -DQEN_BUILD_BENCH=OFF
fi
cmake --build "$build" --target qen_fuzz --parallel "$(nproc)"

seeds="$build/fuzz-seeds"
rm -rf "$seeds" "$build/fuzz-logs" "$build/fuzz-artifacts"
mkdir -p "$build/fuzz-logs"
"$build/fuzz/qen_fuzz_seeds" "$seeds"

if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$root/fuzz" && ls -- *Fuzz.cpp | sed 's/\.cpp$//')
fi

# Runs one target; prints one line, and the report and input when it fails.
run_target() {
  local target=$1
  local corpus="$build/fuzz-corpus/$target" artifacts="$build/fuzz-artifacts/$target"
  local log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$artifacts"
  if [[ ! -x "$build/fuzz/$target" || ! -d "$seeds/$target" ]]; then
    echo "$target: FAILED, no such target or no seeds for it (see fuzz/FuzzSeeds.cpp)"
    return 1
  fi
  local options=(-max_total_time="$seconds" -timeout="$input_timeout" -rss_limit_mb="$rss_limit_mb"
                 -artifact_prefix="$artifacts/" -print_final_stats=1)
  [[ -f "$seeds/$target.dict" ]] && options+=(-dict="$seeds/$target.dict")
  local status=0
  UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$root/fuzz/lsan.supp" timeout $((seconds + 120)) \
    "$build/fuzz/$target" "${options[@]}" "$corpus" "$seeds/$target" >"$log" 2>&1 || status=$?
  if [[ $status -eq 0 ]]; then
    echo "$target: passed, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs"
    return 0
  fi
  {
    echo "$target: FAILED (exit status $status), its report:"
    # The report without the progress lines.
    grep -v -E '^#[0-9]+[[:space:]]' "$log" | sed 's/^/  /'
    for input in "$artifacts"/*; do
      [[ -f "$input" ]] || continue
      echo "  The input, $(stat -c %s "$input") bytes, kept in $input; as base64:"
      base64 "$input" | sed 's/^/    /'
      echo "  Run it again with: $build/fuzz/$target $input"
    done
  } >"$log.failed"
  cat "$log.failed"
  return 1
}
export -f run_target
export root build seeds seconds input_timeout rss_limit_mb

echo "Fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time."
failed=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$1"' _ {} || failed=1
if [[ $failed -ne 0 ]]; then
  echo "Fuzzing found faults (reports above, logs in $build/fuzz-logs)." >&2
  exit 1
fi
echo "Fuzzing: every target ran clean."
