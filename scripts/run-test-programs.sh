#!/usr/bin/env bash
# Runs every test program of a build folder (build/ or $QEN_BUILD_DIR) as one
# process, twice: once in its own order and once shuffled. CTest gives every
# test a process of its own, which hides tests that depend on what an earlier
# test left behind in the process; these runs find them. The seed of the
# shuffled runs is printed; QEN_SHUFFLE_SEED repeats one. The programs run
# with the environment CTest gives them (openal-soft's null backend, SDL's
# offscreen driver), and the device's window tests once more on a virtual X
# display, as CTest runs them. A failing run prints its output and fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QEN_BUILD_DIR:-$root/build}
seed=${QEN_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
jobs=${QEN_TEST_JOBS:-$(nproc)}
x11_filter="CursorX11Test.*:DeviceSDLTest.*:InputTranslationTest.*"

mapfile -t programs < <(cd "$build" && find tests -type f -executable -name 'qen_*_tests' | sort)
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "No test programs in $build/tests: build the project first." >&2
  exit 1
fi
logs="$build/test-program-logs"
rm -rf "$logs"
mkdir -p "$logs"

# run_program <display: offscreen|x11> <program> [order: shuffled]: runs one
# program whole; prints one line, and the output when it fails.
run_program() {
  local display=$1 program=$2 order=${3:-}
  local name options=(--gtest_brief=1) status=0
  name="$(basename "$program")-$display${order:+-$order}"
  [[ $order == shuffled ]] && options+=(--gtest_shuffle "--gtest_random_seed=$seed")
  if [[ $display == x11 ]]; then
    ALSOFT_DRIVERS=null SDL_VIDEODRIVER=x11 \
      xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$build/$program" "--gtest_filter=$x11_filter" \
      "${options[@]}" >"$logs/$name.log" 2>&1 || status=$?
  else
    ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen "$build/$program" "${options[@]}" >"$logs/$name.log" 2>&1 ||
      status=$?
  fi
  if [[ $status -eq 0 ]]; then
    echo "$name: passed"
    return 0
  fi
  echo "$name: FAILED (exit status $status), its output:"
  sed 's/^/  /' "$logs/$name.log"
  echo
  return 1
}
export -f run_program
export build logs seed x11_filter

# The scripted run of the game (one test, on a virtual X display only) is
# run by CTest as it stands; it has no order to shuffle.
x11_only="tests/game/run/qen_game_run_tests"
runs=()
for program in "${programs[@]}"; do
  [[ $program == "$x11_only" ]] && continue
  runs+=("offscreen $program" "offscreen $program shuffled")
done
if command -v xvfb-run >/dev/null && [[ -x "$build/tests/engine/device/qen_device_tests" ]]; then
  runs+=("x11 tests/engine/device/qen_device_tests" "x11 tests/engine/device/qen_device_tests shuffled")
fi

echo "Running ${#programs[@]} test programs whole, in order and shuffled (seed $seed), $jobs at a time."
failed=0
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -L1 bash -c 'run_program "$@"' _ || failed=1
if [[ $failed -ne 0 ]]; then
  echo "Test programs failed when run whole (output above; QEN_SHUFFLE_SEED=$seed repeats the order)." >&2
  exit 1
fi
echo "Every test program passed run whole, in order and shuffled."
