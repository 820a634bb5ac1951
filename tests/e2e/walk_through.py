#!/usr/bin/python3
"""Qinglan as a user meets it, on a real X server.

Installs the build into a folder of its own, starts the local plan service on free ports and the
installed `qinglan` with a fresh data folder, signs in with the demo account typed by xdotool,
waits for the main window, opens every tool window from its control and closes it again, and
quits. Controls are found through the accessibility tree by the names a screen reader hears and
clicked with the pointer; screenshots of every step go to the output folder.

Run inside an X server and a D-Bus session (CTest does: on-xvfb.sh dbus-run-session …). Every
wait is bounded; a failure names the step, keeps a screenshot and the accessibility tree of the
moment, and ends the programs it started.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77  # CTest's skip code: a tool this test needs is missing


def cannot_run(reason):
    """The code for a walk that cannot run here: skipped, but failed under CI (CI=true), where a
    missing tool would otherwise pass unnoticed."""
    if os.environ.get("CI") == "true":
        print(f"walk-through: FAILED, {reason} (CI=true: every tool must be there)", file=sys.stderr)
        return 1
    print(f"walk-through: skipped, {reason}", file=sys.stderr)
    return SKIP


try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError) as error:
    sys.exit(cannot_run(f"the accessibility bindings are missing ({error}); "
                        "install gir1.2-atspi-2.0 and python3-gi"))

MAIN_TITLE = re.compile(r"^青岚时时彩排名计划\(集合\)")
# The controls that open tool windows, in the order a user finds them: header buttons, then the
# links under the plan text. The third field says what "开始做号" must give with the settings a
# maker opens with: MAKES_SOME (a count above 0), an exact count label, or None for a window that
# is no maker.
MAKES_SOME = "some"
TOOLS = [
    ("push button", "二星", MAKES_SOME),
    ("push button", "三星", MAKES_SOME),
    ("push button", "四星", MAKES_SOME),
    # Nothing chosen kills nothing: every five-digit number.
    ("push button", "五星", "共 100000 注"),
    ("push button", "组选", MAKES_SOME),
    ("push button", "交集", None),
    ("push button", "分析", None),
    ("push button", "走势图", None),
    ("label", "通用号码验证工具", None),
    ("label", "配置计划", None),
]
# Roles a user acts on; each must carry a name a screen reader can say.
NAMED_ROLES = {"push button", "check box", "radio button", "toggle button", "combo box", "spin button",
               "slider", "page tab"}
# Roles of the entries in a combo box's list.
ENTRY_ROLES = {"list item", "table cell", "menu item"}
SERVICE_NAMES = {
    "plan server": "PlanServer",
    "second plan server": "SecondPlanServer",
    "results site": "ResultsSite",
    "line server 1": "LineServer1",
    "line server 2": "LineServer2",
    "line server 3": "LineServer3",
    "line server 4": "LineServer4",
}


class Failure(Exception):
    pass


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


def wait_for(what, probe, timeout=30.0, interval=0.1):
    """Polls probe() until it gives something true; a Failure naming `what` after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes under our feet while windows come and go
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"waited {timeout:.0f} s for {what}")
        time.sleep(interval)


def run(args, timeout=20):
    return subprocess.run(args, check=True, timeout=timeout, capture_output=True, text=True).stdout


# --- the accessibility tree ---------------------------------------------------------------------

def states(node):
    return node.get_state_set()


def showing(node):
    set_ = states(node)
    return set_.contains(Atspi.StateType.SHOWING) and set_.contains(Atspi.StateType.VISIBLE)


def enabled(node):
    return states(node).contains(Atspi.StateType.ENABLED)


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def descendants(node):
    """Every showing node below `node`, without recursion (trees of tool windows are deep)."""
    stack = list(reversed(children(node)))
    while stack:
        current = stack.pop()
        if current is None or not showing(current):
            continue
        yield current
        stack.extend(reversed(children(current)))


def entry_texts(combo):
    """The entries of a combo box's list, shown or not: the one it shows among them."""
    texts = set()
    stack = children(combo)
    while stack:
        current = stack.pop()
        if current is None:
            continue
        if current.get_role_name() in ENTRY_ROLES:
            texts.add(current.get_name() or "")
        stack.extend(children(current))
    texts.discard("")
    return texts


def selected_entries(combo):
    """The entries of a combo box's list that a screen reader finds selected."""
    names = []
    stack = children(combo)
    while stack:
        current = stack.pop()
        if current is None:
            continue
        if current.get_role_name() in ENTRY_ROLES and states(current).contains(Atspi.StateType.SELECTED):
            names.append(current.get_name() or "")
        stack.extend(children(current))
    return names


def combo_text(combo):
    """A combo box's current entry as its text, where AT-SPI readers read it; None without one."""
    if "Text" not in combo.get_interfaces():
        return None
    return combo.get_text(0, -1)


def application(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is not None and app.get_process_id() == pid:
            # Titles and states change while windows come and go: read them afresh every time.
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def title_of(window):
    """A window's title: its accessible name, else the caption of its title strip."""
    name = window.get_name()
    if name:
        return name
    strip = window.get_child_at_index(0) if window.get_child_count() else None
    if strip is not None:
        for child in children(strip):
            if child is not None and child.get_role_name() == "label":
                return child.get_name()
    return ""


def windows(pid):
    """The showing top-level windows of the program, as (title, node)."""
    app = application(pid)
    if app is None:
        return []
    return [(title_of(w), w) for w in children(app) if w is not None and showing(w)]


def find(node, role, name):
    for child in descendants(node):
        if child.get_role_name() == role and child.get_name() == name:
            return child
    return None


def extents(node):
    rect = node.get_extents(Atspi.CoordType.SCREEN)
    return rect.x, rect.y, rect.width, rect.height


def dump(node, out, depth=0, limit=12):
    try:
        out.write(f"{'  ' * depth}[{node.get_role_name()}] {node.get_name()!r} {extents(node)}\n")
    except Exception as error:
        out.write(f"{'  ' * depth}<gone: {error}>\n")
        return
    if depth < limit:
        for child in children(node):
            if child is not None and showing(child):
                dump(child, out, depth + 1, limit)


# --- the pointer and the keyboard ---------------------------------------------------------------

def click(node, what):
    x, y, w, h = extents(node)
    if w <= 0 or h <= 0:
        raise Failure(f"{what} has no area on screen")
    run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"])


def type_into(node, text, what):
    click(node, what)
    time.sleep(0.2)
    run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"])
    run(["xdotool", "type", "--delay", "40", text])


class Walk:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.out = os.path.abspath(args.out)
        self.root = os.path.join(self.out, "root")
        self.data = os.path.join(self.out, "data")
        self.shots = 0
        self.service = None
        self.program = None
        self.screen = None
        self.findings = []  # what a window got wrong; the walk goes on and fails at its end

    # --- set-up ----------------------------------------------------------------------------

    def install(self):
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        log(f"installing the build into {self.root}")
        run(["cmake", "--install", self.build, "--prefix", os.path.join(self.root, "usr")], timeout=120)
        for program in ("qinglan", "qinglan-planserver"):
            if not os.access(self.bin(program), os.X_OK):
                raise Failure(f"the installed layout lacks bin/{program}")

    def bin(self, program):
        return os.path.join(self.root, "usr", "bin", program)

    def start_service(self):
        """Every server of the local plan service on a free port; their addresses go to settings.ini."""
        args = [self.bin("qinglan-planserver")]
        for option in ("--plan-server", "--second-server", "--results-site", "--line1", "--line2", "--line3",
                       "--line4", "--presence"):
            args += [option, "127.0.0.1:0"]
        self.service = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        addresses = {}
        deadline = time.monotonic() + 15
        while "presence" not in addresses:
            if time.monotonic() > deadline or self.service.poll() is not None:
                raise Failure("the local plan service did not report its addresses")
            line = self.service.stdout.readline()
            match = re.match(r"^(.+?)\s{2,}(\S+)$", line.rstrip())
            if match:
                addresses[match.group(1)] = match.group(2)
        log(f"plan service: {addresses}")
        os.makedirs(self.data)
        with open(os.path.join(self.data, "settings.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Network]\n")
            for label, key in SERVICE_NAMES.items():
                ini.write(f"{key}={addresses[label]}\n")
            ini.write(f"PresencePort={addresses['presence'].rsplit(':', 1)[1]}\n")

    def start_program(self):
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "HOME": os.path.join(self.out, "home"),  # a new user: nothing of the real home
            "XDG_CONFIG_HOME": os.path.join(self.out, "home", ".config"),
        })
        env.pop("QINGLAN_DATA_DIR", None)
        os.makedirs(env["HOME"], exist_ok=True)
        self.program_log = open(os.path.join(self.out, "qinglan.log"), "w")
        geometry = run(["xdotool", "getdisplaygeometry"]).split()
        self.screen = (int(geometry[0]), int(geometry[1]))
        self.program = subprocess.Popen([self.bin("qinglan"), "--data-dir", self.data], env=env,
                                        stdout=self.program_log, stderr=subprocess.STDOUT,
                                        cwd=self.out)

    # --- steps ----------------------------------------------------------------------------

    def alive(self):
        if self.program.poll() is not None:
            raise Failure(f"qinglan ended with {self.program.returncode}")
        return True

    def window(self, title_pattern, control=None):
        """The showing window whose title matches, and that holds `control` (role, name) if given."""
        self.alive()
        for title, node in windows(self.program.pid):
            if re.search(title_pattern, title or "") and (control is None or find(node, *control)):
                return node
        return None

    def titles(self):
        return {title for title, _ in windows(self.program.pid)}

    def new_window(self, before, what):
        """The first showing window, other than the main window, whose title is not in `before`."""
        def opened():
            for title, node in windows(self.program.pid):
                if title not in before and not MAIN_TITLE.search(title or ""):
                    return title, node
            return None
        return wait_for(what, opened, timeout=20)

    def screenshot(self, name, window=None):
        """The whole screen, or only `window` (as far as it is on the screen)."""
        self.shots += 1
        path = os.path.join(self.out, f"{self.shots:02d}-{name}.png")
        crop = []
        if window is not None:
            x, y, w, h = extents(window)
            left, top = max(0, x), max(0, y)
            crop = ["-crop", f"{min(x + w, self.screen[0]) - left}x{min(y + h, self.screen[1]) - top}+{left}+{top}",
                    "+repage"]
        run(["import", "-window", "root"] + crop + [path])
        log(f"screenshot {os.path.basename(path)}")

    def on_screen(self, node):
        x, y, w, h = extents(node)
        return x >= 0 and y >= 0 and x + w <= self.screen[0] and y + h <= self.screen[1]

    def check_window(self, node, what):
        """A tool window fits the screen and names every control a user acts on."""
        x, y, w, h = extents(node)
        log(f"  {what}: {w}×{h} at {x},{y}")
        if x < 0 or y < 0 or x + w > self.screen[0] or y + h > self.screen[1]:
            self.findings.append(f"{what} ({w}×{h} at {x},{y}) does not fit a "
                                 f"{self.screen[0]}×{self.screen[1]} screen")
        unnamed = [c.get_role_name() for c in descendants(node)
                   if c.get_role_name() in NAMED_ROLES and not (c.get_name() or "").strip()]
        if unnamed:
            self.findings.append(f"{what}: {len(unnamed)} control(s) without an accessible name: "
                                 f"{sorted(set(unnamed))}")
        # A combo box named by what it holds says "100期" and never which list that is.
        valued = sorted({c.get_name() for c in descendants(node)
                         if c.get_role_name() == "combo box" and (c.get_name() or "").strip()
                         and c.get_name() in entry_texts(c)})
        if valued:
            self.findings.append(f"{what}: combo box(es) named by their entry, not by their label: {valued}")

    def entry_heard(self, window, name):
        """The current entry of the combo box `name` as a screen reader hears it: its text, and
        the one selected entry of its list, the same. A Failure where either cannot be read."""
        combo = wait_for(f"the combo box {name}", lambda: find(window, "combo box", name))
        text = wait_for(f"the combo box {name} to hold an entry", lambda: combo_text(combo), timeout=15)
        selected = selected_entries(combo)
        if selected != [text]:
            raise Failure(f"the combo box {name} says {text!r} as its text but its list has {selected!r} "
                          f"selected")
        return combo, text

    def check_combo_entries(self, main):
        """A screen reader hears the current entry of the main window's combo boxes, and the entry
        it hears follows a change made with the pointer and the keys as a user makes it."""
        def change(name, keys):
            combo, before = self.entry_heard(main, name)
            click(combo, f"the combo box {name}")
            time.sleep(0.5)  # the list opens
            run(["xdotool", "key", "--delay", "150"] + keys + ["Return"])
            try:
                _, after = wait_for(f"the combo box {name} to say a new entry",
                                    lambda: (heard := self.entry_heard(main, name)) and heard[1] != before
                                    and heard, timeout=10)
            except Failure:
                raise Failure(f"the combo box {name} still says {before!r} after another entry was "
                              f"picked: the entry a screen reader hears does not follow") from None
            log(f"  combo box {name}: {before!r} → {after!r}")
            time.sleep(1.0)  # what the change asked for arrives

        # The plays arrive with the play ranking.
        ranking = wait_for("the button 玩法排名", lambda: find(main, "push button", "玩法排名"))
        click(ranking, "the button 玩法排名")
        change("玩法", ["Down"])
        chart = wait_for("the check box K线", lambda: find(main, "check box", "K线"))
        click(chart, "the check box K线")
        change("统计期数", ["Down"])
        click(chart, "the check box K线")
        change("计划来源", ["Down", "Down"])  # the gift plans, read through a line
        change("线路", ["Down"])
        change("计划来源", ["Up", "Up"])  # back to the plans the walk goes on with
        self.screenshot("combo-entries", main)

    def type_checked(self, window, control, text, typed):
        for attempt in range(3):
            field = wait_for(f"the field {control[1]}", lambda: find(window, *control))
            type_into(field, text, f"the field {control[1]}")
            try:
                wait_for(f"the field {control[1]} to hold what was typed",
                         lambda: typed(find(window, *control)), timeout=5)
                return
            except Failure:
                log(f"  the field {control[1]} did not take the typing (attempt {attempt + 1})")
        raise Failure(f"typing into the field {control[1]} failed three times")

    def sign_in(self):
        login = wait_for("the login window with its account field",
                         lambda: self.window(MAIN_TITLE.pattern, ("text", "帐号：")))
        wait_for("the login button to become usable",
                          lambda: (b := find(login, "push button", "登录(L)")) and enabled(b) and b)
        self.screenshot("login", login)
        self.check_window(login, "the login window")
        # Typing races the window on a loaded machine: read the field back, type again if needed.
        self.type_checked(login, ("text", "帐号："), "demo", lambda f: f.get_text(0, -1) == "demo")
        self.type_checked(login, ("password text", "密码："), "qinglan", lambda f: f.get_character_count() == 7)
        log("typed the demo account; pressing Enter")
        run(["xdotool", "key", "Return"])
        main = wait_for("the main window", lambda: self.window(MAIN_TITLE.pattern, ("push button", "二星")))
        log(f"main window: {main.get_name()!r}")
        # The main window by its title, as the window system sees it.
        titles = run(["xdotool", "search", "--onlyvisible", "--name", "青岚时时彩排名计划"]).split()
        if not titles:
            raise Failure("xdotool finds no window titled 青岚时时彩排名计划")
        wait_for("the latest draw to arrive", lambda: find(main, "label", "88888") is None)
        time.sleep(1.0)
        self.screenshot("main", main)
        self.check_window(main, "the main window")
        return main

    def open_tools(self):
        for role, name, makes in TOOLS:
            main = wait_for("the main window to show again",
                            lambda: self.window(MAIN_TITLE.pattern, ("push button", "二星")))
            control = wait_for(f"the control {name}", lambda: find(main, role, name))
            if not enabled(control):
                raise Failure(f"the control {name} is disabled")
            before = self.titles()
            log(f"opening {name}")
            click(control, name)
            title, window = self.new_window(before, f"a window to open from {name}")
            log(f"  {name} opened {title!r}")
            time.sleep(1.0)  # let it draw and load its history
            if makes is not None:
                self.make_numbers(window, title, makes)
            self.screenshot(f"tool-{name}", window)
            self.check_window(window, f"the window {title!r}")
            close = wait_for(f"the close button of {title!r}", lambda: find(window, "push button", "关闭"))
            if self.on_screen(close):
                click(close, f"the close button of {title!r}")
            else:  # already a finding; the walk goes on as a screen reader would press it
                close.do_action(0)
            wait_for(f"{title!r} to close",
                     lambda: self.alive() and all(t != title for t, _ in windows(self.program.pid)), timeout=15)

    def make_numbers(self, window, title, makes):
        """In a maker, "开始做号" with the settings it opens with gives a count of numbers: any count
        above 0 (MAKES_SOME), or exactly the count label `makes`."""
        start = find(window, "push button", "开始做号")
        if start is None:
            raise Failure(f"the maker {title!r} has no button 开始做号")

        def counts():
            return {n.get_name() for n in descendants(window)
                    if n.get_role_name() == "label" and re.fullmatch(r"共 \d+ 注", n.get_name() or "")}

        before = counts()
        click(start, f"开始做号 in {title!r}")
        made = wait_for(f"numbers made in {title!r}",
                        lambda: sorted(t for t in counts() - before if not t.startswith("共 0 ")), timeout=30)
        log(f"  made {made[0]}")
        if makes != MAKES_SOME and makes not in made:
            raise Failure(f"the maker {title!r} made {', '.join(made)}, not {makes}")

    def quit(self, main):
        close = find(main, "push button", "关闭")
        if close is None:
            raise Failure("the main window has no close button")
        log("closing the main window")
        click(close, "the main window's close button")
        try:
            code = self.program.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("qinglan did not end within 15 s of closing its main window") from None
        if code != 0:
            raise Failure(f"qinglan ended with {code}")

    def stop(self):
        for process in (self.program, self.service):
            if process is not None and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def record_failure(self):
        try:
            self.screenshot("failure")
        except Exception as error:
            log(f"no failure screenshot: {error}")
        if self.program is None:
            return
        path = os.path.join(self.out, "failure-tree.txt")
        with open(path, "w", encoding="utf-8") as out:
            app = application(self.program.pid)
            if app is not None:
                dump(app, out)
        log(f"accessibility tree at the failure: {path}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder to install from")
    parser.add_argument("--out", required=True, help="where the installed layout, data and screenshots go")
    args = parser.parse_args()
    for tool in ("xdotool", "import", "cmake"):
        if shutil.which(tool) is None:
            return cannot_run(f"{tool} is missing")
    if not os.environ.get("DISPLAY"):
        return cannot_run("no X server (DISPLAY is unset)")

    walk = Walk(args)
    try:
        walk.install()
        walk.start_service()
        walk.start_program()
        main_window = walk.sign_in()
        walk.check_combo_entries(main_window)
        walk.open_tools()
        walk.quit(main_window)
        if walk.findings:
            raise Failure("\n  ".join(["the windows are not as a user needs them:"] + walk.findings))
        log(f"walk-through: ok, {walk.shots} screenshots in {walk.out}")
        return 0
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        print(f"walk-through: FAILED: {error}", file=sys.stderr)
        walk.record_failure()
        return 1
    finally:
        walk.stop()


if __name__ == "__main__":
    sys.exit(main())
