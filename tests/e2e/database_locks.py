#!/usr/bin/python3
"""The draw history stays whole while qinglan-tool runs beside the program.

Starts the installed program as the walk-through does, signs in and downloads draws, then opens
every file dialog the program has (保存设置…, 载入设置… and 导出… of every maker, 导出… of each
back-test), goes into the data folder in each and cancels it. Then it checks what a second process
must never break: the program still holds SQLite's locks on Config.db and Config.db-shm, a
qinglan-tool run leaves Config.db-wal in place, draws the program stores afterwards are seen by
the tool, and they are still there after the program is killed.

Run inside an X server and a D-Bus session, like walk_through.py.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import walk_through as w  # noqa: E402  (the walk's set-up, tree and pointer helpers)

MAKERS = ["二星", "三星", "四星", "五星", "组选"]
PRESET_DIALOGS = [("保存设置…", "保存设置"), ("载入设置…", "载入设置"), ("导出…", "导出")]


def program_locks(pid, path):
    """The POSIX record locks process `pid` holds on the file at `path`, from /proc/locks."""
    st = os.stat(path)
    wanted = f"{os.major(st.st_dev):02x}:{os.minor(st.st_dev):02x}:{st.st_ino}"
    found = []
    with open("/proc/locks") as locks:
        for line in locks:
            fields = line.split()
            if "->" in fields:  # a request waiting for a lock
                continue
            if fields[1] == "POSIX" and fields[4] == str(pid) and fields[5] == wanted:
                found.append(line.strip())
    return found


class LockWalk(w.Walk):
    def open_from_main(self, name):
        main = w.wait_for("the main window", lambda: self.window(w.MAIN_TITLE.pattern, ("push button", "二星")))
        before = self.titles()
        w.click(w.wait_for(f"the button {name}", lambda: w.find(main, "push button", name)), name)
        return self.new_window(before, f"a window to open from {name}")

    def close_window(self, window, title):
        close = w.wait_for(f"the close button of {title!r}", lambda: w.find(window, "push button", "关闭"))
        close.do_action(0)
        w.wait_for(f"{title!r} to close", lambda: all(t != title for t, _ in w.windows(self.program.pid)))

    def cancel_dialog_in_data_folder(self, window, button, title):
        """Opens a file dialog from `button`, goes into the data folder, looks around, cancels."""
        before = self.titles()
        control = w.wait_for(f"the button {button}", lambda: w.find(window, "push button", button))
        w.wait_for(f"{button} to be usable", lambda: w.enabled(control), timeout=120)
        w.click(control, button)
        dialog_title, _ = self.new_window(before, f"the dialog {title}")
        w.log(f"  dialog {dialog_title!r}")
        time.sleep(1.0)
        # The file name field has the focus: a folder typed there is opened.
        w.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"])
        w.run(["xdotool", "type", "--delay", "20", self.data + "/"])
        w.run(["xdotool", "key", "Return"])
        time.sleep(2.0)  # the dialog lists the folder
        self.screenshot(f"dialog-{title}")
        # The first Escape may only close the file name's completion list.
        for _ in range(4):
            w.run(["xdotool", "key", "Escape"])
            try:
                w.wait_for(f"the dialog {dialog_title!r} to close",
                           lambda: self.alive() and dialog_title not in self.titles(), timeout=3)
                return
            except w.Failure:
                pass
        raise w.Failure(f"the dialog {dialog_title!r} did not close on Escape")

    def download(self, steps_down):
        """Opens 下载历史开奖号 from the two-star maker's 更新奖号, picks a choice `steps_down` below
        the first, downloads and confirms the message."""
        title, maker = self.open_from_main("二星")
        before = self.titles()
        w.click(w.wait_for("更新奖号", lambda: w.find(maker, "push button", "更新奖号")), "更新奖号")
        dl_title, dl = self.new_window(before, "the history download window")
        if steps_down:
            choice = w.wait_for("the period choice", lambda: next(
                (n for n in w.descendants(dl) if n.get_role_name() == "combo box"), None))
            w.click(choice, "the period choice")
            time.sleep(0.5)
            for _ in range(steps_down):
                w.run(["xdotool", "key", "Down"])
            w.run(["xdotool", "key", "Return"])
            time.sleep(0.5)
        before = self.titles()
        w.click(w.wait_for("开始下载", lambda: w.find(dl, "push button", "开始下载")), "开始下载")
        done_title, done = self.new_window(before, "the message that the download is done")
        w.log(f"  download: {done_title!r}")
        ok = w.wait_for("the message's button", lambda: next(
            (n for n in w.descendants(done) if n.get_role_name() == "push button"), None))
        ok.do_action(0)
        w.wait_for("the message to close", lambda: done_title not in self.titles())
        self.close_window(maker, title)

    def tool_periods(self):
        bets = os.path.join(self.out, "bets.txt")
        with open(bets, "w") as f:
            f.write("12345\n")
        result = subprocess.run([self.bin("qinglan-tool"), "verify", "--positions", "12345", "--periods", "50000",
                                 "--bets", bets, "--data-dir", self.data],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise w.Failure(f"qinglan-tool verify ended with {result.returncode}: {result.stderr.strip()}")
        match = re.search(r"共验证 (\d+) 期", result.stdout)
        if not match:
            raise w.Failure(f"qinglan-tool verify said: {result.stdout[-300:]!r}")
        return int(match.group(1))

    def check_locks(self, when):
        database = os.path.join(self.data, "Config.db")
        for path in (database, database + "-shm"):
            if not os.path.exists(path):
                raise w.Failure(f"{when}: {os.path.basename(path)} is gone")
            if not program_locks(self.program.pid, path):
                raise w.Failure(f"{when}: qinglan holds no lock on {os.path.basename(path)} any more")
        if not os.path.exists(database + "-wal"):
            raise w.Failure(f"{when}: Config.db-wal is gone")
        w.log(f"  {when}: the program's locks are held and the log is there")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    for tool in ("xdotool", "import", "cmake"):
        if w.shutil.which(tool) is None:
            return w.cannot_run(f"{tool} is missing")
    if not os.environ.get("DISPLAY"):
        return w.cannot_run("no X server (DISPLAY is unset)")

    walk = LockWalk(args)
    try:
        walk.install()
        walk.start_service()
        walk.start_program()
        walk.sign_in()
        walk.download(0)
        walk.check_locks("after the first download")
        for maker in MAKERS:
            title, window = walk.open_from_main(maker)
            w.log(f"{maker}: {title!r}")
            for button, dialog in PRESET_DIALOGS:
                walk.cancel_dialog_in_data_folder(window, button, dialog)
            before = walk.titles()
            w.click(w.wait_for("回测…", lambda: w.find(window, "push button", "回测…")), "回测…")
            bt_title, backtest = walk.new_window(before, "the back-test window")
            w.click(w.wait_for("开始回测", lambda: w.find(backtest, "push button", "开始回测")), "开始回测")
            walk.cancel_dialog_in_data_folder(backtest, "导出…", "导出回测结果")
            walk.close_window(backtest, bt_title)
            walk.close_window(window, title)
        walk.check_locks("after every file dialog")
        first = walk.tool_periods()
        w.log(f"qinglan-tool sees {first} periods")
        walk.check_locks("after qinglan-tool ran")
        walk.download(2)  # more periods than the first time: draws stored after the tool ran
        stored = walk.tool_periods()
        w.log(f"after the second download qinglan-tool sees {stored} periods")
        if stored <= first:
            raise w.Failure(f"qinglan-tool sees {stored} periods after a larger download, before it {first}: "
                            "the draws stored after the tool ran are not where the tool reads")
        walk.program.kill()
        walk.program.wait(timeout=15)
        after_kill = walk.tool_periods()
        if after_kill != stored:
            raise w.Failure(f"after qinglan was killed the history holds {after_kill} periods, before {stored}")
        w.log(f"database locks: ok ({first} → {stored} periods, {after_kill} after a kill)")
        return 0
    except (w.Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        print(f"database locks: FAILED: {error}", file=sys.stderr)
        walk.record_failure()
        return 1
    finally:
        walk.stop()


if __name__ == "__main__":
    sys.exit(main())
