# Sourced by the scripts that need an X display of their own (run.sh without
# a desktop, the end-to-end tests): a virtual one on a free display number.
# shellcheck shell=bash

# quillomere_start_xvfb DIR: starts Xvfb, which picks a free display number
# itself (-displayfd), and exports DISPLAY. DIR receives its log. Sets
# QUILLOMERE_XVFB_PID. Returns non-zero when no display came up.
quillomere_start_xvfb() {
  local dir=$1 number=""
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/xvfb.display" >"$dir/xvfb.log" 2>&1 &
  QUILLOMERE_XVFB_PID=$!
  local deadline=$((SECONDS + 20))
  while [ -z "$number" ]; do
    if ! kill -0 "$QUILLOMERE_XVFB_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
      return 1
    fi
    sleep 0.1
    number=$(tr -dc '0-9' <"$dir/xvfb.display")
  done
  export DISPLAY=":$number"
}
