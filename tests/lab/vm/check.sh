# Assertions for guest tests (busybox ash), sourced as ". /lab/check.sh".
#
#   need PROGRAM                 skip the test (status 77) when PROGRAM was not built
#   run COMMAND [ARGS...]        run it (standard input empty); its standard output goes into $OUT, its
#                                standard error into $ERR, its status into $STATUS, and all to the console
#   expect "what" TEXT           the last run's standard output holds TEXT (fixed text)
#   expect_re "what" REGEX       the last run's standard output has a line matching REGEX (grep -E)
#   reject "what" TEXT           the last run's standard output does not hold TEXT
#   expect_err "what" TEXT       the last run's standard error holds TEXT
#   expect_status "what" N       the last run ended with status N
#   check "what" COMMAND...      COMMAND ends with status 0
#   drive FIELD NODE             a field of the drive at NODE: kind model serial firmware wwn mib
#   drives KIND                  the nodes of one kind, in table order
#   load_modules GROUP           loads a module group (/init loads every one but fabrics)
#   finish                       prints "N passed, N failed" and ends the test, non-zero on any failure
#
# Each assertion prints "ok - what" or "FAIL - what" and returns 0 or 1 accordingly.

lab_passed=0
lab_failed=0
OUT=""
ERR=""
STATUS=0

lab_result() {
  if [ "$1" = 0 ]; then
    lab_passed=$((lab_passed + 1))
    echo "ok - $2"
  else
    lab_failed=$((lab_failed + 1))
    echo "FAIL - $2"
    return 1
  fi
}

need() {
  if [ ! -x "/lab/bin/$1" ]; then
    echo "skipped: $1 is not built"
    exit 77
  fi
}

run() {
  echo "\$ $*"
  OUT=$("$@" 2>/tmp/lab-run.err </dev/null)
  STATUS=$?
  ERR=$(cat /tmp/lab-run.err)
  [ -z "$OUT" ] || printf '%s\n' "$OUT" | sed 's/^/  | /'
  [ -z "$ERR" ] || printf '%s\n' "$ERR" | sed 's/^/  ! /'
  echo "  (status $STATUS)"
}

expect() {
  printf '%s\n' "$OUT" | grep -qF -- "$2"
  lab_result $? "$1"
}

expect_re() {
  printf '%s\n' "$OUT" | grep -qE -- "$2"
  lab_result $? "$1"
}

reject() {
  ! printf '%s\n' "$OUT" | grep -qF -- "$2"
  lab_result $? "$1"
}

expect_err() {
  printf '%s\n' "$ERR" | grep -qF -- "$2"
  lab_result $? "$1"
}

expect_status() {
  [ "$STATUS" = "$2" ]
  lab_result $? "$1 (status $STATUS, expected $2)"
}

check() {
  what=$1
  shift
  "$@" >/tmp/lab-check.out 2>&1
  code=$?
  [ $code = 0 ] || sed 's/^/  | /' /tmp/lab-check.out
  lab_result $code "$what"
}

drive() {
  awk -F'|' -v f="$1" -v n="$2" '
    BEGIN { split("kind node model serial firmware wwn mib extra", names, " "); for (i in names) col[names[i]] = i }
    $2 == n { print $col[f] }' /lab/drives
}

drives() {
  awk -F'|' -v k="$1" '$1 == k { print $2 }' /lab/drives
}

load_modules() {
  while read -r group module params; do
    [ "$group" = "$1" ] || continue
    insmod "/lib/modules/$(uname -r)/$module" $params || echo "lab: cannot load $module"
  done </lab/modules
}

finish() {
  echo "$lab_passed passed, $lab_failed failed"
  [ "$lab_failed" = 0 ] && exit 0
  exit 1
}
