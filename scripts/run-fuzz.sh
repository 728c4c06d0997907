#!/bin/sh
# Runs each reader's libFuzzer program for a while: scripts/run-fuzz.sh BUILD_DIR SECONDS [HARNESS...]
# The working corpus of a harness is BUILD_DIR/fuzz-corpus/<harness>, seeded from the shared data
# sets and the test fixtures of its format (up to 64 KiB) and from the inputs of earlier findings
# (tests/fixtures/fuzz/<harness>/). Crashing inputs go to BUILD_DIR/fuzz-findings/<harness>/.
# FUZZ_RUNS=N (environment) also ends a harness after N executions, whichever comes first.
# Exits non-zero when some harness found a fault.
set -u
cd "$(dirname "$0")/.."
build=$1; seconds=$2; shift 2
[ $# -eq 0 ] && set -- rdf ami phy nex fas tor ych vcf out sto dia fdi fsi traits names kestrum strych mplog population calc
data=../shared/data
status=0
for h in "$@"; do
  corpus=$build/fuzz-corpus/$h; findings=$build/fuzz-findings/$h
  mkdir -p "$corpus" "$findings"
  for root in "$data" tests/fixtures; do
    [ -d "$root" ] && find "$root" -type f -name "*.$h" -size -65k ! -path "*/fixtures/fuzz/*" -exec cp -f {} "$corpus"/ \;
  done
  [ -d tests/fixtures/fuzz/$h ] && cp -f tests/fixtures/fuzz/$h/* "$corpus"/
  echo "== fuzz_$h for ${seconds}s"
  log=$build/fuzz-$h.log; : >"$log"; until=$(( $(date +%s) + seconds ))
  while :; do
    left=$(( until - $(date +%s) )); [ "$left" -gt 0 ] || break
    # After a restart only the executions still missing are asked for.
    runs=
    if [ -n "${FUZZ_RUNS:-}" ]; then
      done_runs=$(grep -aE "^stat::number_of_executed_units" "$log" | awk '{n += $2} END {print n + 0}')
      runs=$(( FUZZ_RUNS - done_runs )); [ "$runs" -gt 0 ] || break
    fi
    # Inputs are held to 8 KiB: small files reach the same reader paths many times faster.
    # -rss_limit_mb also bounds a single allocation (malloc_limit_mb defaults to it).
    "$build/fuzz_$h" "$corpus" -dict="fuzz/dict/$h.dict" -timeout=1 -rss_limit_mb=2048 \
        -max_len=8192 -max_total_time="$left" ${runs:+-runs=$runs} -print_final_stats=1 \
        -artifact_prefix="$findings/" >>"$log" 2>&1 && break
    # A time-out on a busy machine may be the machine: it counts when the input alone,
    # run again, still takes longer than the limit.
    hang=$(ls -t "$findings"/timeout-* 2>/dev/null | head -1)
    crash=$(ls "$findings" | grep -v '^timeout-' | head -1)
    if [ -n "$hang" ] && [ -z "$crash" ] && "$build/fuzz_$h" -timeout=1 -runs=3 "$hang" >/dev/null 2>&1; then
      echo "fuzz_$h: time-out not reproduced, going on ($(basename "$hang"))"; rm -f "$hang"; continue
    fi
    status=1; echo "fuzz_$h: FAULT, input in $findings (log $log)"; break
  done
  grep -aE "^stat::number_of_executed_units" "$log" | awk '{n += $2} END {print "executions: " n}'
  grep -aE "^#[0-9]+[[:space:]].*cov:" "$log" | tail -1
done
exit $status
