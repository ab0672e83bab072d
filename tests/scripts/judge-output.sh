# Sourced by the script tests: judges one run of a script by its exit status
# and its output's lines, and counts the runs judged wrong in `failures`.
#   judge_output <what> <output file> <exit status> <expected status> <line>...
# Each line must be one of the output's whole lines; one that starts with "!"
# must appear nowhere in it.
failures=0
judge_output() {
  local what="$1" out="$2" got="$3" status="$4"
  shift 4
  local wrong=() line
  [ "$got" -eq "$status" ] || wrong+=("exit $got, not $status")
  for line in "$@"; do
    case "$line" in
      '!'*) ! grep -qF -- "${line#!}" "$out" || wrong+=("a line \"${line#!}\"") ;;
      *) grep -qxF -- "$line" "$out" || wrong+=("no line \"$line\"") ;;
    esac
  done
  if [ ${#wrong[@]} -gt 0 ]; then
    echo "FAIL: $what:" "${wrong[@]/%/;}"
    cat "$out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}
