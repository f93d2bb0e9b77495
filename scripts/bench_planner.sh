#!/usr/bin/env bash
# The peer figure beside bench_gantt: GNOME Planner (Debian's planner package) opening a plan of 10,000 tasks
# over two years to its Gantt view, under Xvfb. Prints the median of five openings in milliseconds: from the
# start of the program to its window shown and the program idle (no CPU time used for half a second).
# Installs planner and xdotool with apt-get when they are missing (run as root, or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
command -v planner >/dev/null || need+=(planner)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xvfb-run >/dev/null || need+=(xvfb)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y --no-install-recommends "${need[@]}"; else sudo apt-get install -y --no-install-recommends "${need[@]}"; fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
plan="$work/bench.planner"
python3 - "$plan" <<'EOF'
import sys, datetime
out = open(sys.argv[1], 'w')
start = datetime.date(2025, 1, 1)
def stamp(d, h):
    return d.strftime('%Y%m%d') + 'T%02d0000Z' % h
out.write('<?xml version="1.0"?>\n<project name="bench" company="" manager="" phase="" '
          'project-start="%s" mrproject-version="2" calendar="1">\n' % stamp(start, 0))
out.write('<properties/><phases/><calendars><day-types>'
          '<day-type id="0" name="Working" description="A default working day"/>'
          '<day-type id="1" name="Nonworking" description="A default non working day"/>'
          '<day-type id="2" name="Use base" description="Use day from base calendar"/></day-types>'
          '<calendar id="1" name="Default"><default-week mon="0" tue="0" wed="0" thu="0" fri="0" sat="1" sun="1"/>'
          '<overridden-day-types><overridden-day-type id="0"><interval start="0800" end="1200"/>'
          '<interval start="1300" end="1700"/></overridden-day-type></overridden-day-types><days/></calendar>'
          '</calendars>\n<tasks>\n')
# 1,000 parents of nine tasks each, dates spread over two years as in bench_gantt.
n = 0
for p in range(1000):
    n += 1
    pid = n
    kids = []
    for k in range(9):
        n += 1
        o = n
        b = start + datetime.timedelta(days=(o * 37) % 700)
        kids.append('<task id="%d" name="task %d" note="" work="%d" start="%s" end="%s" work-start="%s" '
                    'percent-complete="0" priority="0" type="normal" scheduling="fixed-work">'
                    '<constraint type="start-no-earlier-than" time="%s"/></task>\n'
                    % (o, o, 28800 * (o % 30 + 1), stamp(b, 8), stamp(b + datetime.timedelta(days=o % 30 + 1), 17),
                       stamp(b, 8), stamp(b, 0)))
    out.write('<task id="%d" name="task %d" note="" work="0" start="%s" end="%s" work-start="%s" '
              'percent-complete="0" priority="0" type="normal" scheduling="fixed-work">\n'
              % (pid, pid, stamp(start, 8), stamp(start, 17), stamp(start, 8)))
    out.write(''.join(kids))
    out.write('</task>\n')
out.write('</tasks>\n<resource-groups/><resources/><allocations/>\n</project>\n')
EOF
run_once() {
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    t0=$(date +%s%N)
    planner "$1" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 || true
    last=-1; idle=0
    while [ $idle -lt 5 ]; do
      sleep 0.1
      ticks=$(awk "{print \$14+\$15}" /proc/$pid/stat)
      if [ "$ticks" = "$last" ]; then idle=$((idle+1)); else idle=0; t1=$(date +%s%N); fi
      last=$ticks
    done
    kill $pid 2>/dev/null || true
    echo $(( (t1 - t0) / 1000000 ))
  ' _ "$plan"
}
times=()
for i in 1 2 3 4 5; do times+=("$(run_once)"); done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "GNOME Planner, 10,000 tasks to the Gantt view drawn (ms), median of", NR ":", a[int((NR+1)/2)]}'
