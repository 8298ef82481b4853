# Shared by the table-driven end-to-end tests (sourced, not a test itself): runs one case of
# a program and checks its exit code, the words of its message and that the watched folder
# is left exactly as it was.
#
#   run_case NAME CODE WORDS WATCH COMMAND [ARGS...]
#
# NAME names the case in failures; CODE is the exit code wanted; WORDS are texts that must
# all appear in what the command printed (stdout and stderr), separated by "|" ("" for
# none); WATCH is a folder that must be unchanged afterwards (names, sizes and contents;
# "-" for none). The command runs with stdin from /dev/null (no terminal) and at most 60
# seconds, so that a hang fails the case instead of the run.

fail() { echo "FAIL: $*" >&2; exit 1; }

# The state of a folder: every path below it with its type, size and content hash. A missing
# folder is a state too. For a machine that can be opened, its databases count by what they
# hold (winsim snapshot), not by their bytes: SQLite may fold its log into the file, and the
# file table is made on first use. The table of open files, the ballast (space kept for a
# full disk) and the installation lock hold no lasting state.
folder_state() {
  if [ ! -e "$1" ]; then echo "(none)"; return; fi
  local skip=(-name '*-wal' -o -name '*-shm' -o -name openfiles -o -name ballast -o -name install.lock)
  local snapshot=""
  if [ -f "$1/machine.json" ] && snapshot=$("${ANZHUANG_BIN_DIR:?}/winsim" snapshot "$1" 2>/dev/null); then
    skip+=(-o -name registry.db -o -name files.db)
  fi
  (cd "$1" && find . -mindepth 1 \( "${skip[@]}" \) -prune -o -printf '%y %s %p\n' | sort &&
    find . -type f ! \( "${skip[@]}" \) -exec md5sum {} + | sort -k 2)
  echo "$snapshot"
}

run_case() {
  local name=$1 code=$2 words=$3 watch=$4
  shift 4
  local before="" out status
  [ "$watch" = - ] || before=$(folder_state "$watch")
  out=$(mktemp)
  set +e
  timeout 60 "$@" </dev/null >"$out" 2>&1
  status=$?
  set -e
  [ "$status" != 124 ] || fail "$name: still running after 60 seconds"
  [ "$status" = "$code" ] || fail "$name: exit code $status, wanted $code: $(cat "$out")"
  local IFS='|' word
  for word in $words; do
    grep -qF -- "$word" "$out" || fail "$name: no \"$word\" in: $(cat "$out")"
  done
  if [ "$watch" != - ] && [ "$(folder_state "$watch")" != "$before" ]; then
    fail "$name: $watch changed"
  fi
  CASE_OUTPUT=$(cat "$out")
  rm -f "$out"
}
