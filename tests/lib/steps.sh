# Shared by the suites that run in steps (sourced): a failure line, the time
# of each step, and commands whose output is shown only when they fail.

fail() {
  echo "FAIL $*"
  exit 1
}
# step NAME: prints the time the step before it took.
step_name='' step_start=$SECONDS
step() {
  [ -n "$step_name" ] && echo "   ($step_name: $((SECONDS - step_start)) s)"
  step_name=$1 step_start=$SECONDS
  echo "-- $1"
}
# quietly LOG COMMAND...: runs it with its output in LOG, shown on failure.
quietly() {
  local log=$1
  shift
  "$@" >>"$log" 2>&1 || { tail -n 40 "$log"; fail "$* (log: $log)"; }
}
