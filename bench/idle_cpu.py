#!/usr/bin/env python3
"""The CPU an idle system takes: the module simulator and the controller (vtr_app with its
child processes) on 3 and on 6 simulated modules, after start-up, with nothing running and
no desktop connected. Each run lays out a run folder of its own with tools/runfolder (on
loopback, free ports), starts the simulator, the board view (plain, no terminal) and the
controller, waits for start-up, then reads /proc/PID/stat of every process at the start and
the end of the measured time. Beside them run two bare loops (bench/idle_floor.cpp) that
only wake from a select time-out 100 and 250 times a second: the floor of that many
wake-ups on this machine (an idle system wakes about 140 times a second in the controller,
the chain's queries and the console's refreshes, and twice per query in the simulator).
With --desktop the desktop program 4175 (on Qt's offscreen platform, from a folder of its
own laid out by tools/desktopfolder, its own lock and configuration folders) is connected
to the controller throughout, and its process is measured too. Each process's wake-ups a
second are its context switches. Not part of the tests; build first (tools/bench).

    bench/idle_cpu.py [--build DIR] [--seconds N] [--settle N] [--modules N ...] [--desktop]
                      [--json]
"""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TICKS = os.sysconf("SC_CLK_TCK")
FLOOR_RATES = (100, 250)


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stat_of(pid):
    """(command, parent, CPU ticks) of a process, or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            text = f.read()
    except OSError:
        return None
    command = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    # fields[0] is the state (field 3); utime and stime are fields 14 and 15.
    return command, int(fields[1]), int(fields[11]) + int(fields[12])


def tree(root_pid):
    """The process and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            s = stat_of(int(name))
            if s:
                children.setdefault(s[1], []).append(int(name))
    out, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def switches(pid):
    """Context switches of all threads of a process: its wake-ups, near enough."""
    n = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return 0
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        n += int(line.split()[1])
        except OSError:
            pass
    return n


def ticks(pids):
    out = {}
    for pid in pids:
        s = stat_of(pid)
        if s:
            out[pid] = (s[0], s[2], switches(pid))
    return out


def set_ini(path, section, key, value):
    """KEY=VALUE in SECTION of an INI file, every other line kept (as tools/run does)."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
    out, current, done = [], None, False
    for line in lines:
        stripped = line.strip()
        if stripped.startswith("[") and stripped.endswith("]"):
            if current == section and not done:
                out.append(key + "=" + value)
                done = True
            current = stripped[1:-1]
        elif current == section and stripped.split("=", 1)[0].strip() == key:
            if not done:
                out.append(key + "=" + value)
                done = True
            continue
        out.append(line)
    if not done:
        if current != section:
            out.append("[" + section + "]")
        out.append(key + "=" + value)
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(out) + "\n")


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.1)
    return False


def set_key(path, key, value):
    lines = open(path).read().split("\n")
    lines = [key + " = " + value if line.startswith(key + " = ") else line for line in lines]
    open(path, "w").write("\n".join(lines))


def run(build, modules, seconds, settle, keep, desktop):
    run_dir = tempfile.mkdtemp(prefix="vtr-idle-%d-" % modules, dir=os.path.join(build))
    procs = []
    try:
        # The build's firmware image as the installed program: the desktop program finds its
        # own software there and asks nothing.
        subprocess.run([os.path.join(ROOT, "tools", "runfolder"), run_dir,
                        os.path.join(build, "controller", "tests", "recording_command"), "1",
                        os.path.join(build, "firmware", "Hardware", "4175.BIN")], check=True)
        settings = os.path.join(run_dir, "pc.settings")
        udp_port, tcp_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_STREAM)
        set_key(settings, "net.udp_port", str(udp_port))
        set_key(settings, "net.tcp_port", str(tcp_port))
        root = os.path.join(run_dir, "root")
        with open(os.path.join(root, "var", "opt", "lib", "vtr_broadcast_id"), "w") as f:
            f.write("4175\nV001\n")
        dev = os.path.join(run_dir, "dev")
        log = lambda name: open(os.path.join(run_dir, name), "w")
        simulator = subprocess.Popen(
            [os.path.join(build, "platform", "module", "vtr_module_sim"), "--link",
             os.path.join(dev, "ttyAM1"), "--modules", str(modules), "--interconnect",
             os.path.join(dev, "interconnect_in") + "," + os.path.join(dev, "interconnect_out")],
            stdin=subprocess.DEVNULL, stdout=log("simulator.log"), stderr=subprocess.STDOUT)
        procs.append(simulator)
        if not wait_for(lambda: os.path.islink(os.path.join(dev, "ttyAM1")), 10):
            sys.exit("the module simulator did not start (%s)" % run_dir)
        view = subprocess.Popen(
            [os.path.join(build, "platform", "board", "vtr_board_view"), "--lcd",
             os.path.join(dev, "lcd"), "--keypad", os.path.join(dev, "kpd"), "--screen",
             os.path.join(run_dir, "lcd.txt"), "--plain"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log("view.log"))
        procs.append(view)
        if not wait_for(lambda: os.path.islink(os.path.join(dev, "lcd")) and
                        os.path.islink(os.path.join(dev, "kpd")), 10):
            sys.exit("the board view did not start (%s)" % run_dir)
        env = dict(os.environ, VTR_RECORDING_LOG=os.path.join(run_dir, "commands.log"),
                   VTR_RECORDING_OUTPUT="eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  "
                   "mtu 1500\n        inet 127.0.0.1  netmask 255.0.0.0  broadcast "
                   "127.255.255.255\n")
        controller = subprocess.Popen(
            [os.path.join(build, "controller", "app", "vtr_app"), "--settings", settings],
            stdin=subprocess.DEVNULL, stdout=log("controller.log"), stderr=subprocess.STDOUT,
            env=env)
        procs.append(controller)
        desktop_pid = None
        if desktop:
            desktop_dir = os.path.join(run_dir, "desktop")
            subprocess.run([os.path.join(ROOT, "tools", "desktopfolder"), build, desktop_dir],
                           check=True)
            ini = os.path.join(desktop_dir, "4175.INI")
            for section, key, value in (
                    ("private", "Units", "1"), ("private", "DiscoveryLocalPort", "0"),
                    ("private", "ARPPurgeProgram", ""), ("private", "LockFolder", desktop_dir),
                    ("Unit 1", "Serial", "V001"), ("Unit 1", "TCPAddr", "127.0.0.1"),
                    ("Unit 1", "DiscoveryAddr", "127.0.0.1"),
                    ("Unit 1", "DiscoveryPort", str(udp_port)),
                    ("Unit 1", "TCPPort", str(tcp_port))):
                set_ini(ini, section, key, value)
            config = os.path.join(run_dir, "config")
            os.makedirs(config, exist_ok=True)
            program = subprocess.Popen(
                [os.path.join(desktop_dir, "4175")], cwd=desktop_dir, stdin=subprocess.DEVNULL,
                stdout=log("desktop.log"), stderr=subprocess.STDOUT,
                env=dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=config))
            procs.append(program)
            desktop_pid = program.pid
        # The reference: bare loops waking 100 and 250 times a second.
        floors = {}
        for rate in FLOOR_RATES:
            p = subprocess.Popen([os.path.join(build, "bench", "idle_floor"), str(rate)],
                                 stdin=subprocess.DEVNULL)
            procs.append(p)
            floors[p.pid] = rate
        # The desktop program's discovery, connection and first exchanges take half a minute.
        time.sleep(settle + (30 if desktop else 0))
        if controller.poll() is not None or simulator.poll() is not None:
            sys.exit("the system did not stay up (%s)" % run_dir)
        pids = tree(controller.pid)
        watched = pids + [simulator.pid] + list(floors) + ([desktop_pid] if desktop_pid else [])
        before = ticks(watched)
        t0 = time.monotonic()
        time.sleep(seconds)
        after = ticks(watched)
        elapsed = time.monotonic() - t0
        rows = []
        for pid, (command, t1, n1) in sorted(after.items()):
            if pid in before:
                share = 100.0 * (t1 - before[pid][1]) / TICKS / elapsed
                rows.append({"pid": pid, "process": command, "percent": share,
                             "wakeups": (n1 - before[pid][2]) / elapsed,
                             "simulator": pid == simulator.pid, "floor": floors.get(pid),
                             "desktop": pid == desktop_pid})
        return rows
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if not keep:
            shutil.rmtree(run_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--settle", type=float, default=15.0,
                        help="seconds of start-up before measuring (15)")
    parser.add_argument("--modules", type=int, nargs="+", default=[3, 6])
    parser.add_argument("--keep", action="store_true", help="keep the run folders")
    parser.add_argument("--desktop", action="store_true",
                        help="connect the desktop program 4175 throughout")
    parser.add_argument("--json", action="store_true", help="one JSON object on standard output")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    result = {}
    for n in args.modules:
        rows = run(build, n, args.seconds, args.settle, args.keep, args.desktop)
        ours = [r for r in rows if not r["simulator"] and not r["floor"] and not r["desktop"]]
        controller = sum(r["percent"] for r in ours)
        console = [r for r in ours if r["process"] == "vtr_console"]
        simulator = sum(r["percent"] for r in rows if r["simulator"])
        floor = {str(r["floor"]): r["percent"] for r in rows if r["floor"]}
        result[str(n)] = {"controller": controller, "simulator": simulator, "floor": floor,
                          "console": console[0]["percent"] if console else None,
                          "console_wakeups": console[0]["wakeups"] if console else None,
                          "processes": rows}
        if not args.json:
            print("%d modules, %.0f s: controller %.2f %% of one core, simulator %.2f %%; "
                  "bare loops waking 100/s %.2f %%, 250/s %.2f %%"
                  % (n, args.seconds, controller, simulator, floor.get("100", 0.0),
                     floor.get("250", 0.0)))
            for r in rows:
                if (r["percent"] >= 0.05 or r["simulator"] or r["process"] == "vtr_console"
                        or r["desktop"]) and not r["floor"]:
                    print("    %-16s %6d %6.2f %%  %7.1f wake-ups/s"
                          % (r["process"], r["pid"], r["percent"], r["wakeups"]))
    if args.json:
        json.dump(result, sys.stdout)
        print()


if __name__ == "__main__":
    main()
