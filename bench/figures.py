#!/usr/bin/python3
"""Every figure the documentation quotes, made in one run: each measuring tool
of bench/ run in turn, its figures taken from its own output, and the
machine's load (/proc/loadavg) read before and after each run beside them.

  bench/figures.py [--short] [--build DIR] [--mingw DIR] [--out FILE]

--build (default build/native-release) is configured and built with the
native-release preset. --mingw, an already built mingw preset, adds the runs
of quillomere.exe under Wine (30 minutes of cost, 30 of soak, ten starts;
with --short the bench smoke's two-minute versions) and the sizes of what
ships. The full run takes some 45 minutes without Wine (30 of them the
sleeping program checked over 1583-9999) and an hour more with it.
--short runs the bench smoke's short versions, for CI: the same tools, the same parsing,
figures of short spans, written to BUILD/figures/FIGURES.md unless --out
says otherwise; the full run writes bench/FIGURES.md. Every tool's whole
output is kept in BUILD/figures/<name>.log.

Fails when a tool fails (each checks what it measures) or when a figure
cannot be found in its output (a tool whose report changed): a table with a
hole is not written. No timing is checked.
"""
import argparse
import datetime
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PY = "/usr/bin/python3"


def loadavg():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def benchmarks(bin_dir, mingw, build):
    """(name, what it measures, full argv, short argv, [(figure, regex, format)]).
    A regex's groups fill its format; with "all", every match makes a row,
    its first group naming it."""
    acc = bin_dir + "/quillomere-accuracy"
    num = r"(-?[0-9.]+)"
    runs = [
        ("accuracy", "the pointer against ERFA, every 10 minutes of local time 1950-2049",
         [acc], [acc, "--from", "2024-01-01", "--to", "2024-02-01", "--step", "60", "--check-every", "24"],
         [("Sun's longitude, max / RMS", r"\| Sun longitude \(arcsec\) \| %s \| %s \|" % (num, num), "{}″ / {}″"),
          ("Moon's longitude, max / RMS", r"\| Moon longitude \(arcsec\) \| %s \| %s \|" % (num, num), "{}″ / {}″"),
          ("elongation, max / RMS", r"\| elongation \(arcsec\) \| %s \| %s \|" % (num, num), "{}″ / {}″"),
          ("illuminated fraction, max / RMS", r"\| illuminated fraction \(points\) \| %s \| %s \|" % (num, num),
           "{} / {} points"),
          ("whole percent the same / within one / same cursor file",
           r"\| whole percent exact \| within one \| same cursor file \|\n\|[-:|]+\|\n\| ([0-9.]+ %) \| ([0-9.]+ %) \| ([0-9.]+ %) \|",
           "{} / {} / {}")]),
    ]
    for zone in ("UTC+9", "UTC+1", "UTC-8"):
        runs.append(
            ("zone " + zone, "the cursor file on a machine whose clock is set to " + zone + ", every 10 minutes of 2020-2029",
             [acc, "--from", "2020-01-01", "--to", "2030-01-01", "--step", "10", "--check-every", "0", "--zone", zone],
             [acc, "--from", "2024-01-01", "--to", "2024-01-08", "--step", "60", "--check-every", "0", "--zone", zone],
             [("now / before (local clock read as UTC+9)",
               r"at ([0-9.]+ %) of the instants \(the UTC clock plus nine hours\), and at ([0-9.]+ %) the old way",
               "{} / {}")]))
    runs += [
        ("events", "every full and new Moon, program minus the references, on TT and on the clock",
         [acc, "--events", "--from", "1900-01-02", "--to", "2100-01-01"],
         [acc, "--events", "--from", "1950-01-01", "--to", "2026-01-01"],
         [("all", r"^\| ([0-9]{4}-[0-9]{4}, [^|]+?) \| ([0-9]+) \| ([0-9.]+ s) \| ([0-9.]+ s) \| ([-+0-9.]+ s) \| ([0-9.]+ %) \|",
           "{1} events: max {2}, RMS {3}, mean {4}, same minute {5}")]),
        ("pyephem", "the events against PyEphem on the clock, 1950-2025",
         [PY, ROOT + "/bench/accuracy/pyephem_events.py", bin_dir + "/quillomere-phase"],
         [PY, ROOT + "/bench/accuracy/pyephem_events.py", bin_dir + "/quillomere-phase"],
         [("median / 95th percentile / worst; same minute",
           r"median ([0-9.]+ s), 95th percentile ([0-9.]+ s), worst ([0-9.]+ s); same minute ([0-9.]+ %)",
           "{} / {} / {}; {}")]),
        ("bench", "CPU time per call, Google Benchmark",
         [bin_dir + "/quillomere-bench"], [bin_dir + "/quillomere-bench", "--benchmark_min_time=0.01"],
         [("all", r"^  (BM_\w+) +([0-9.]+) us +([0-9.]+) x", "{1} µs, {2}× one tick")]),
        ("simulate", "the change test over the long spans, with a counting fake",
         [bin_dir + "/quillomere-simulate"], [bin_dir + "/quillomere-simulate", "--from", "1999-12-01", "--to", "2000-03-01"],
         [("all", r"^([^:\n]+: \S+ to \S+) .*\n  ticks ([0-9]+), changes of percent ([0-9]+), installs ([0-9]+)[^\n]*\n"
           r"  installs per lunation[^:]*: ([0-9]+ to [0-9]+), mean ([0-9.]+)\n  violations ([0-9]+)",
           "{1} ticks, {2} changes, {3} installs, {4} a lunation (mean {5}), violations {6}")]),
        ("sleeping", "the sleeping program's wake-ups, checked against the per-second pipeline",
         [bin_dir + "/quillomere-simulate", "--sleeping"],
         [bin_dir + "/quillomere-simulate", "--sleeping", "--from", "2026-12-01", "--to", "2027-02-01", "--step", "10",
          "--around", "600"],
         [("all", r"^([^:\n]+: \S+ to \S+),.*\n  wake-ups ([0-9]+), mean per day ([0-9.]+), most in a day ([0-9]+), "
           r"seconds checked ([0-9]+)\n  violations ([0-9]+)",
           "{1} wake-ups, mean {2} a day, at most {3} in a day; {4} seconds checked, violations {5}")]),
        ("batch", "quillomere-phase --json --at - beside the ERFA script and the bare pipeline",
         [PY, ROOT + "/bench/batch/batch_cost.py", bin_dir],
         [PY, ROOT + "/bench/batch/batch_cost.py", "--count", "20000", "--repeat", "1", bin_dir],
         [("all", r"^  {1,3}(\S.*?) {2,}([0-9.]+ s) CPU +([0-9.]+) us/instant", "{1} CPU, {2} µs an instant"),
          ("all", r"^ *(\S[^:\n]*?): +([0-9.]+) x", "{1}×")]),
        ("linux wake-ups", "the idle Linux program's voluntary context switches on Xvfb",
         ["bash", ROOT + "/bench/cost/linux_wakeups.sh", "30", bin_dir],
         ["bash", ROOT + "/bench/cost/linux_wakeups.sh", "15", bin_dir],
         [("switches in the window; a day", r"linux wake-ups: ([0-9]+) voluntary context switches in ([0-9]+) s, ([0-9]+) a day",
           "{} in {} s; {} a day")]),
        ("linux zone wake-ups", "the same while another file of /etc is replaced ten times a second, then /etc/localtime once",
         ["bash", ROOT + "/bench/cost/linux_zone_wakeups.sh", "300", bin_dir],
         ["bash", ROOT + "/bench/cost/linux_zone_wakeups.sh", "10", bin_dir],
         [("switches while /etc is written; after /etc/localtime is replaced",
           r"linux zone wake-ups: ([0-9]+) voluntary context switches in ([0-9]+) s of ([0-9]+) replaced files in /etc; "
           r"([0-9]+) after", "{} in {} s of {} writes; {}")]),
        ("linux reinstall", "the Linux program's system calls per reinstall of the Moon over a fresh arrow (strace -c)",
         ["bash", ROOT + "/bench/cost/linux_reinstall.sh", "20", bin_dir],
         ["bash", ROOT + "/bench/cost/linux_reinstall.sh", "5", bin_dir],
         [("system calls per reinstall", r"linux reinstall: ([0-9]+) fresh arrows, ([0-9]+) system calls: ([0-9.]+) per reinstall",
           "{2} ({1} calls over {0} arrows)")]),
    ]
    if mingw:
        out = build + "/figures"
        wine_bin = mingw + "/bin"
        runs += [
            ("wine cost", "quillomere.exe beside the minimal tray program under Wine",
             ["bash", ROOT + "/bench/cost/cost.sh", "1800", wine_bin, out + "/cost"],
             ["bash", ROOT + "/bench/cost/cost.sh", "15", wine_bin, out + "/cost"],
             [("all", r"^\| ((?:CPU|peak|resident|open|slots|executable)[^|]*?) \| ([^|]+?) \| ([^|]+?) \| ([^|]+?) \|",
               "{1} beside {2} ({3}×)")]),
            ("wine start", "quillomere.exe's start under Wine beside the minimal tray program's",
             ["bash", ROOT + "/bench/cost/start.sh", "10", wine_bin, out + "/start"],
             ["bash", ROOT + "/bench/cost/start.sh", "2", wine_bin, out + "/start"],
             [("all", r"^\| `?(quillomere[^|]*?) \| ([0-9.]+ s) \| ([0-9.]+–[0-9.]+ s) \| \**([0-9.]+)\** \|",
               "median {1}, range {2}, {3}× the yardstick")]),
            ("wine soak", "endurance of quillomere.exe under Wine",
             ["bash", ROOT + "/bench/soak/soak.sh", "1800", wine_bin, out + "/soak"],
             ["bash", ROOT + "/bench/soak/soak.sh", "120", wine_bin, out + "/soak"],
             [("rounds; growth check", r"under Wine: ([0-9]+) s, ([0-9]+) rounds[\s\S]*growth check: ([^\n]+)",
               "{1} rounds in {0} s; {2}"),
              ("file descriptors and open handles, first and last sample",
               r"first sample [^:]*: [0-9]+,[0-9]+,[0-9]+,([0-9]+),([0-9]+),.*\nlast sample: +[0-9]+,[0-9]+,[0-9]+,([0-9]+),([0-9]+),",
               "{} fds, {} handles; {} fds, {} handles"),
              ("peak resident memory; slowest reply", r"peak resident memory ([0-9]+) KiB, slowest WM_NULL reply ([0-9.]+ ms)",
               "{} KiB; {}"),
              ("resident memory per round after the first fifth", r"trend after the first fifth: (-?[0-9.]+ KiB) per round",
               "{}")]),
        ]
    return runs


def sizes(mingw):
    """The files that ship, from the mingw build: KiB on disk."""
    rows = []
    bin_dir = mingw + "/bin"
    for label, paths in (("quillomere.exe", [bin_dir + "/quillomere.exe"]),
                         ("the 21 cursor files", [bin_dir + "/default.cur"] +
                          [bin_dir + "/moon%d.cur" % i for i in range(1, 21)])):
        if all(os.path.exists(p) for p in paths):
            rows.append((label, "%.0f KiB" % (sum(os.path.getsize(p) for p in paths) / 1024)))
    dist = mingw + "/dist"
    if os.path.isdir(dist):
        for name in sorted(os.listdir(dist)):
            if name.endswith((".zip", "-setup.exe")):
                rows.append((name, "%.0f KiB" % (os.path.getsize(os.path.join(dist, name)) / 1024)))
    return rows


def main():
    parser = argparse.ArgumentParser(description="Every figure the documentation quotes, in one run.")
    parser.add_argument("--short", action="store_true", help="the bench smoke's short runs, for CI")
    parser.add_argument("--build", default="build/native-release")
    parser.add_argument("--mingw", help="an already built mingw preset: the Wine runs and the sizes")
    parser.add_argument("--out")
    parser.add_argument("--only", help="run only the benchmarks whose name contains this")
    args = parser.parse_args()
    os.chdir(ROOT)
    build = os.path.abspath(args.build)
    mingw = os.path.abspath(args.mingw) if args.mingw else None
    out = args.out or (build + "/figures/FIGURES.md" if args.short else ROOT + "/bench/FIGURES.md")
    logs = build + "/figures"
    os.makedirs(logs, exist_ok=True)

    subprocess.run(["cmake", "--preset", "native-release", "-B", build], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j%d" % min(8, os.cpu_count() or 1), "--target",
                    "quillomere-bench", "quillomere-accuracy", "quillomere-simulate", "quillomere-phase",
                    "quillomere-batch-floor", "quillomere", "quillomere-x11-probe"], check=True)

    rows = []
    details = []
    for name, what, full, short, figures in benchmarks(build + "/bin", mingw, build):
        if args.only and args.only not in name:
            continue
        argv = short if args.short else full
        before = loadavg()
        started = time.monotonic()
        print("figures: %s: %s" % (name, " ".join(shlex.quote(a) for a in argv)), flush=True)
        run = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        seconds = time.monotonic() - started
        after = loadavg()
        with open("%s/%s.log" % (logs, name.replace(" ", "-")), "w") as log:
            log.write(run.stdout)
        if run.returncode != 0:
            sys.stdout.write(run.stdout[-4000:])
            sys.exit("figures: %s failed with status %d" % (name, run.returncode))
        load = "%s → %s" % (before, after)
        command = " ".join(shlex.quote(os.path.relpath(a, ROOT) if a.startswith(ROOT + "/") or a.startswith(build) else a)
                           for a in argv)
        found = 0
        skipped = re.search(r"^(\S+: .*); skipped$", run.stdout, re.MULTILINE)
        if skipped:  # a run this machine cannot make says so, and the table says it too
            rows.append((name, "skipped", skipped.group(1), load))
            figures = []
        for label, pattern, form in figures:
            matches = list(re.finditer(pattern, run.stdout, re.MULTILINE))
            if label != "all":
                matches = matches[:1]
            for m in matches:
                groups = [g.strip() for g in m.groups()]
                if label == "all":
                    rows.append((name, groups[0], form.format(*groups), load))
                else:
                    rows.append((name, label, form.format(*groups), load))
                found += 1
            if not matches:
                sys.stdout.write(run.stdout[-4000:])
                sys.exit("figures: %s: no figure for %r in its output" % (name, label))
        tables = [line for line in run.stdout.splitlines() if line.startswith("|")]
        details.append((name, what, command, seconds, load, tables))
        print("figures: %s: %d figures in %.0f s, load %s" % (name, found, seconds, load), flush=True)
    if mingw and not args.only:
        for label, value in sizes(mingw):
            rows.append(("size", label, value, "-"))

    cores = os.cpu_count() or 1
    with open(out, "w") as f:
        f.write("<!-- Written by bench/figures.py%s; do not edit by hand. -->\n\n" % (" --short" if args.short else ""))
        f.write("# Figures\n\n")
        f.write("Made by `/usr/bin/python3 bench/figures.py%s` on %s UTC, %d cores; commit %s. "
                "Load is /proc/loadavg's one-minute figure before → after each run.\n\n" %
                (" --short" if args.short else "",
                 datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M"), cores,
                 subprocess.run(["git", "rev-parse", "--short", "HEAD"], stdout=subprocess.PIPE, text=True).stdout.strip()
                 or "unknown"))
        f.write("| run | figure | value | load |\n|---|---|---|---:|\n")
        for name, label, value, load in rows:
            f.write("| %s | %s | %s | %s |\n" % (name, label.replace("|", "\\|"), value.replace("|", "\\|"), load))
        f.write("\n## The runs\n")
        for name, what, command, seconds, load, tables in details:
            f.write("\n### %s\n\n%s: `%s`, %.0f s, load %s.\n" % (name, what, command, seconds, load))
            if tables:
                f.write("\n" + "\n".join(tables) + "\n")
    print("figures: wrote %s" % os.path.relpath(out, ROOT))


if __name__ == "__main__":
    main()
