#!/usr/bin/python3
"""The cost of `quillomere-phase --json --at -` beside its two yardsticks, on
the same instants in one run:

  - the vectorised ERFA script (bench/batch/erfa_phase.py, Debian's
    python3-erfa and python3-numpy), which computes the phase alone;
  - the tick's pipeline alone over the same instants (quillomere-batch-floor).

  batch_cost.py [--count N] [--step SECONDS] [--repeat R] [BIN_DIR]

BIN_DIR (default build/native-release/bin) holds quillomere-phase and
quillomere-batch-floor. The instants are N consecutive UTC instants STEP
seconds apart from 2020-01-01 (default 200000, 937 s: about six years), as a
log or a table would ask for them; the command also answers them shuffled,
for the cost of lines in no order. Then the order's cost on its own: N
instants spread evenly over 1583-9999 sorted and shuffled, and N over the
century 2000-2099 shuffled beside N within one day. CPU time (user + system) of each process
from its start to its end, the least of R runs (default 3: the machine may
be shared), and the pipeline's least of R passes. Fails when an answer is missing or the two
computations disagree about the Moon (a broken harness); timing is reported,
never checked.
"""
import argparse
import datetime
import os
import random
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_seconds(argv, stdin_path, stdout_path, repeat):
    """Runs argv with files as its standard input and output; the least CPU
    time of `repeat` runs."""
    best = None
    for _ in range(repeat):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        with open(stdin_path, "rb") as fin, open(stdout_path, "wb") as fout:
            subprocess.run(argv, stdin=fin, stdout=fout, check=True, env=dict(os.environ, TZ="UTC"))
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = seconds if best is None else min(best, seconds)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=200000)
    parser.add_argument("--step", type=int, default=937)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("bin", nargs="?", default="build/native-release/bin")
    args = parser.parse_args()

    tmp = tempfile.mkdtemp(prefix="quillomere-batch-")
    start = datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone.utc)
    step = datetime.timedelta(seconds=args.step)
    lines = [(start + i * step).strftime("%Y-%m-%dT%H:%M:%SZ") + "\n" for i in range(args.count)]
    instants = os.path.join(tmp, "instants")
    with open(instants, "w") as f:
        f.writelines(lines)
    shuffled = os.path.join(tmp, "shuffled")
    random.Random(20).shuffle(lines)
    with open(shuffled, "w") as f:
        f.writelines(lines)

    def write_spread(name, first, last, count, shuffle):
        path = os.path.join(tmp, name)
        span = int((last - first).total_seconds())
        spread = [(first + datetime.timedelta(seconds=span * i // count)).strftime("%Y-%m-%dT%H:%M:%SZ") + "\n"
                  for i in range(count)]
        if shuffle:
            random.Random(29).shuffle(spread)
        with open(path, "w") as f:
            f.writelines(spread)
        return path

    utc = datetime.timezone.utc
    calendar = (datetime.datetime(1583, 1, 2, tzinfo=utc), datetime.datetime(9999, 12, 30, tzinfo=utc))
    century = (datetime.datetime(2000, 1, 1, tzinfo=utc), datetime.datetime(2100, 1, 1, tzinfo=utc))
    one_day = (datetime.datetime(2024, 3, 1, tzinfo=utc), datetime.datetime(2024, 3, 2, tzinfo=utc))
    order_inputs = [
        ("1583-9999 sorted", write_spread("calendar-sorted", *calendar, args.count, False)),
        ("1583-9999 shuffled", write_spread("calendar-shuffled", *calendar, args.count, True)),
        ("2000-2099 shuffled", write_spread("century-shuffled", *century, args.count, True)),
        ("one day (2024-03-01)", write_spread("one-day", *one_day, args.count, False)),
    ]

    phase = [os.path.join(args.bin, "quillomere-phase"), "--json", "--at", "-"]
    order_costs = {}
    for name, path in order_inputs:
        order_costs[name] = cpu_seconds(phase, path, path + ".out", args.repeat)
        with open(path + ".out") as f:
            answered = sum(1 for _ in f)
        if answered != args.count:
            sys.exit("batch_cost: %s: %d answers of %d" % (name, answered, args.count))
    # The pipeline's own share of the order: its cosines run slower on
    # arguments that jump about than on a day's nearly equal ones.
    order_floors = {}
    for name, path in order_inputs:
        out = subprocess.run([os.path.join(args.bin, "quillomere-batch-floor"), path, str(args.repeat)],
                             check=True, capture_output=True, text=True).stdout.split()
        order_floors[name] = float(out[0])
    ours = cpu_seconds(phase, instants, os.path.join(tmp, "ours"), args.repeat)
    ours_shuffled = cpu_seconds(phase, shuffled, os.path.join(tmp, "ours-shuffled"), args.repeat)
    erfa = cpu_seconds([sys.executable, os.path.join(HERE, "erfa_phase.py")], instants, os.path.join(tmp, "erfa"),
                       args.repeat)
    floor_out = subprocess.run([os.path.join(args.bin, "quillomere-batch-floor"), instants, str(args.repeat)],
                               check=True, capture_output=True, text=True).stdout.split()
    floor = float(floor_out[0])

    # Both answered every instant, and about the same Moon.
    with open(os.path.join(tmp, "ours")) as f:
        ours_lines = f.read().splitlines()
    with open(os.path.join(tmp, "erfa")) as f:
        erfa_lines = f.read().splitlines()
    if len(ours_lines) != args.count or len(erfa_lines) != args.count or int(floor_out[1]) != args.count:
        sys.exit("batch_cost: answers missing: %d, %d, %s of %d" %
                 (len(ours_lines), len(erfa_lines), floor_out[1], args.count))
    worst = 0.0
    for mine, theirs in zip(ours_lines, erfa_lines):
        illumination = float(mine.split('"illumination":')[1].split(",")[0])
        worst = max(worst, abs(illumination - float(theirs.split()[1])))
    if worst > 0.01:
        sys.exit("batch_cost: the two computations differ by %.4f in the illuminated fraction" % worst)

    n = args.count
    print("%d instants, %d s apart from 2020-01-01, least of %d runs (illuminated fraction within %.5f of ERFA's)" %
          (n, args.step, args.repeat, worst))
    print("  %-48s %8.3f s CPU %8.2f us/instant" % ("quillomere-phase --json --at -", ours, ours / n * 1e6))
    print("  %-48s %8.3f s CPU %8.2f us/instant" % ("  the same instants shuffled", ours_shuffled, ours_shuffled / n * 1e6))
    print("  %-48s %8.3f s CPU %8.2f us/instant" % ("vectorised ERFA script (erfa_phase.py)", erfa, erfa / n * 1e6))
    print("  %-48s %8.3f s CPU %8.2f us/instant" % ("the pipeline alone x N (quillomere-batch-floor)", floor, floor / n * 1e6))
    print("ERFA script / quillomere-phase:        %6.1f x  (goal: at least 10)" % (erfa / ours))
    print("quillomere-phase / (pipeline x N):     %6.2f x  (goal: at most 3)" % (ours / floor))
    print("shuffled / (pipeline x N):             %6.2f x" % (ours_shuffled / floor))
    print("The order of the lines, %d instants each:" % n)
    for name, _ in order_inputs:
        print("  %-48s %8.3f s CPU %8.2f us/instant  (pipeline alone %.3f s)" %
              (name, order_costs[name], order_costs[name] / n * 1e6, order_floors[name]))
    print("1583-9999 shuffled / sorted:           %6.2f x  (goal: at most 1.3)" %
          (order_costs["1583-9999 shuffled"] / order_costs["1583-9999 sorted"]))
    print("shuffled century / one day:            %6.2f x  (goal: at most 1.6)" %
          (order_costs["2000-2099 shuffled"] / order_costs["one day (2024-03-01)"]))
    print("  the pipeline alone, the same two:     %6.2f x" %
          (order_floors["2000-2099 shuffled"] / order_floors["one day (2024-03-01)"]))
    for name in os.listdir(tmp):
        os.remove(os.path.join(tmp, name))
    os.rmdir(tmp)


if __name__ == "__main__":
    main()
