# Sourced by the release checks: a table of checks in a fresh work folder, with none of a
# releaser's signing settings.
# start_checks WORK-DIR TOOL...: skips the check (77) without one of the tools, as a test run
# installs nothing (scripts/setup does), and enters an empty WORK-DIR.
start_checks() {
    local work=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: no $tool (scripts/setup installs it)"; exit 77; }
    done
    while read -r variable; do unset "$variable"; done < <(compgen -e | grep '^OSTREL_SIGN_' || true)
    rm -rf "$work"
    mkdir -p "$work"
    cd "$work"
    failures=0
}
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
fails() { ! "$@"; }
quietly() { "$@" >/dev/null 2>&1; }
# end_checks WORK-DIR: the count of failures; the work folder is kept when any failed.
end_checks() {
    echo "$failures failed"
    [ "$failures" = 0 ] && rm -rf "$1"
    exit $((failures > 0))
}
