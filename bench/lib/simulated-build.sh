# Sourced by the run-* scripts that need the service: reads the build's service origin and API
# key from its CMake cache and exports what tests/e2e/harness.mjs expects.
build_setting() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
MOVRA_SERVICE_ORIGIN=$(build_setting MOVRA_SERVICE_ORIGIN)
MOVRA_SERVICE_API_KEY=$(build_setting MOVRA_SERVICE_API_KEY)
if [[ ! $MOVRA_SERVICE_ORIGIN =~ ^http://127\.0\.0\.1:[0-9]+$ ]]; then
  echo "$build is not built against the service simulator; make one with bench/build-simulated" >&2
  exit 1
fi
export MOVRA_SERVICE_ORIGIN MOVRA_SERVICE_API_KEY
export MOVRA_SERVICE_SIM="$build/tools/service-sim/movra-service-sim"
