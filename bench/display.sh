# Sourced by the timed bench scripts: gives them a display for felt's window.
# An existing $DISPLAY is used as it is; else Xvfb (Debian's xvfb package) is
# started on a free display number and stopped by stop_display; without
# Xvfb, SDL's offscreen video driver (which still opens the GL ES context
# through Mesa's EGL) stands in. Nothing is installed here: to get Xvfb,
# run `apt-get install xvfb` yourself. DISPLAY_KIND says which was used.

xvfb_pid=""

start_display() {
  if [ -n "${DISPLAY:-}" ]; then
    DISPLAY_KIND="the X display $DISPLAY"
  elif command -v Xvfb >/dev/null 2>&1; then
    local n=91
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    export DISPLAY=":$n"
    DISPLAY_KIND="Xvfb on :$n (SDL's X11 driver, GL ES through Mesa's llvmpipe)"
  else
    export SDL_VIDEODRIVER=offscreen
    DISPLAY_KIND="SDL's offscreen driver with its GL ES context (no Xvfb: apt-get install xvfb for a real X server)"
  fi
}

stop_display() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
