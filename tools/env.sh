# Shared by the tools: where things are and how Wine is started.
# Sourced, not run.
KEST_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KEST_BUILD=${KEST_BUILD:-$KEST_ROOT/build}
KEST_BUILD32=${KEST_BUILD32:-$KEST_ROOT/build-i686}
KEST_PREFIX=$KEST_BUILD/wineprefix
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEPREFIX=$KEST_PREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"

kest_configure_build() {
  local dir=$1 arch=$2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$KEST_ROOT" -B "$dir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$KEST_ROOT/cmake/mingw.cmake" -DKEST_ARCH="$arch" >/dev/null
  fi
  cmake --build "$dir"
}

# One display and one persistent wineserver for a whole run, so that every
# test process starts in a fraction of a second.
KEST_STARTED_XVFB=
KEST_READY_FILE=
kest_start_services() {
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and writes its number: two runs
    # starting at once (worktrees side by side) can never share one.
    local numfile
    numfile=$(mktemp)
    Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$numfile" >/dev/null 2>&1 &
    KEST_STARTED_XVFB=$!
    for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
    export DISPLAY=:$(tr -d '[:space:]' <"$numfile")
    rm -f "$numfile"
  fi
  # A server already running for this prefix (a developer's session) serves as well.
  "$WINESERVER" -p 2>/dev/null || true
  # Start Wine's own services now, detached from any test's output pipes;
  # otherwise the first test would hand them its pipes and its runner would
  # wait for them to close.
  "$WINE" wineboot -u </dev/null >/dev/null 2>&1 || true
  # The desktop's process likewise: Wine starts it from the first program
  # that needs a window and hands it that program's standard error, so a
  # test that started it would keep its output pipe open after its end for
  # as long as any other test uses the desktop. A program of ours without
  # output makes the desktop and holds it until the server stops.
  local holder=$KEST_BUILD/kest_desktop_holder.exe pid
  if [ -f "$holder" ]; then
    KEST_READY_FILE=$(mktemp -u)
    "$WINE" "$holder" "$(winepath_w "$KEST_READY_FILE")" </dev/null >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 300); do
      [ -e "$KEST_READY_FILE" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ ! -e "$KEST_READY_FILE" ]; then
      if kill -0 "$pid" 2>/dev/null; then
        echo "kest_start_services: the desktop holder ($holder) did not make the desktop within 30 s" >&2
      else
        echo "kest_start_services: the desktop holder ($holder) ended before it made the desktop" >&2
      fi
      return 1
    fi
    rm -f "$KEST_READY_FILE"
  fi
}

# Safe to call at any point of kest_start_services (set the trap first):
# whatever was started by then is stopped.
kest_stop_services() {
  [ -n "${KEST_READY_FILE:-}" ] && rm -f "$KEST_READY_FILE"
  "$WINESERVER" -k 2>/dev/null || true
  if [ -n "$KEST_STARTED_XVFB" ]; then
    kill "$KEST_STARTED_XVFB" 2>/dev/null || true
    wait "$KEST_STARTED_XVFB" 2>/dev/null || true
  fi
}

# A Unix path as the Windows programs see it (Wine maps / to Z:).
winepath_w() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}
