# Sourced by the benchmarks' scripts: a work folder, the processes started
# (pids, ended in reverse order at the exit, the folder removed) and a
# private X server (Xvfb) on a free display, DISPLAY set to it.
work=$(mktemp -d)
pids=()
cleanup() { # the last started first, the server last
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
n=$(( 200 + RANDOM % 300 ))
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$(( n + 1 )); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
while [ ! -e /tmp/.X11-unix/X$n ]; do sleep 0.1; done
