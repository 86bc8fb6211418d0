#!/usr/bin/env python3
"""A mail client writes the mailbox while KESTRON appends to it.

A real client (mutt or neomutt, on a terminal of its own) opens a mailbox
that KESTRON wrote, deletes its first message and syncs the mailbox again
and again, while KESTRON appends a wildcard run of forum threads to it
(/Mname, one file at a time or eight at once). A client rewrites the file
when it syncs; the two must keep each other out with the locks mail
programs take. After each trial Python's mailbox reads the file back:
every message KESTRON appended must be there exactly once, every message
that was there before but the deleted one too, and KESTRON must have
ended with exit status 0. The trial is repeated with varying timing.
"""
import argparse
import mailbox
import os
import pty
import random
import shutil
import subprocess
import sys
import threading
import time

CLIENT_RC = """set mbox_type=mbox
set folder={work}
set spoolfile={work}/none
set record=""
set postponed=""
set sort=mailbox-order
set mark_old=no
set quit=yes
set delete=yes
set move=no
set confirmappend=no
set wait_key=no
set sleep_time=0
set beep=no
set timeout=1
set status_format="client-ready %m"
"""

# How long a trial may take before the client is given up as stuck.
TRIAL_LIMIT = 120


def message_ids(path):
    return [message["Message-ID"] for message in mailbox.mbox(path)]


class Client:
    """A mail client on a pseudo-terminal, its screen read as it comes."""

    def __init__(self, program, rc, box):
        self.pid, self.terminal = pty.fork()
        if self.pid == 0:
            environment = dict(os.environ, TERM="xterm", LINES="24", COLUMNS="80")
            os.execvpe(program, [program, "-n", "-F", rc, "-f", box], environment)
        self.screen = bytearray()
        self.ended = threading.Event()
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.terminal, 65536)
            except OSError:
                break
            if not chunk:
                break
            self.screen.extend(chunk)
        self.ended.set()

    def wait_for(self, text, limit):
        deadline = time.monotonic() + limit
        while text not in self.screen:
            if self.ended.is_set() or time.monotonic() > deadline:
                return False
            time.sleep(0.005)
        return True

    def keys(self, keys):
        try:
            os.write(self.terminal, keys)
        except OSError:
            pass

    def finish(self, limit):
        """Waits for the client to end; kills it after `limit` seconds."""
        if not self.ended.wait(limit):
            os.kill(self.pid, 9)
        self.reader.join()
        _, status = os.waitpid(self.pid, 0)
        os.close(self.terminal)
        return status


def trial(number, args, client_program, rc, load, initial, appended, jobs):
    box = os.path.join(load, "BOX")
    shutil.copy(initial, box)
    client = Client(client_program, rc, box)
    if not client.wait_for(b"client-ready", TRIAL_LIMIT):
        client.finish(1)
        return [f"trial {number}: {client_program} did not show the mailbox"]
    # The first message goes; every sync tries to write the mailbox anew.
    client.keys(b"d")
    kestron = subprocess.Popen([args.kestron, "*.DAT", "/MBOX", f"/J{jobs}"], cwd=load,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    time.sleep(random.random() * 0.02)
    while kestron.poll() is None:
        client.keys(b"$")
        time.sleep(0.001 + random.random() * 0.004)
    console = kestron.stdout.read().decode("latin-1")
    deleted = message_ids(initial)[0]
    rewritten = deleted not in message_ids(box)
    # The client syncs until the deletion is in the file, or gives up (a
    # client that read the mailbox anew forgets what was marked).
    deadline = time.monotonic() + 5
    while deleted in message_ids(box) and time.monotonic() < deadline:
        client.keys(b"$")
        time.sleep(0.05)
    client.keys(b"q")
    client.finish(TRIAL_LIMIT)
    problems = []
    if kestron.returncode != 0:
        problems.append(f"trial {number}: kestron ended {kestron.returncode}:\n{console}")
    initial_ids = message_ids(initial)
    got = sorted(message_ids(box))
    want = sorted(initial_ids[1:] + appended)
    if deleted in got:
        want = sorted(want + [deleted])
    if got != want:
        missing = len([i for i in set(want) if got.count(i) < want.count(i)])
        doubled = len([i for i in set(got) if got.count(i) > want.count(i)])
        problems.append(f"trial {number} (/J{jobs}): {len(got)} messages, "
                        f"{len(want)} expected: {missing} missing, {doubled} twice "
                        f"or more")
    return problems, rewritten


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestron", required=True)
    parser.add_argument("--load", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--trials", type=int, default=8)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    load = os.path.join(work, "load")
    seed = os.path.join(work, "seed")
    os.makedirs(load)
    os.makedirs(seed)
    subprocess.run([args.load, load, "A", "40", "40", "2000"], check=True)
    subprocess.run([args.load, seed, "B", "10", "40", "2000"], check=True)
    # KESTRON takes its command line in upper case.
    initial = os.path.join(work, "INITIAL.MBX")
    subprocess.run([args.kestron, "*.DAT", "/M../INITIAL.MBX"], cwd=seed, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([args.kestron, "*.DAT", "/M../REFERENCE.MBX"], cwd=load, check=True,
                   stdout=subprocess.DEVNULL)
    appended = message_ids(os.path.join(work, "REFERENCE.MBX"))
    # Messages are told apart by their IDs: every one must have its own.
    every = message_ids(initial) + appended
    if len(set(every)) != len(every):
        print("the messages of the test do not all have IDs of their own")
        return 1
    rc = os.path.join(work, "clientrc")
    with open(rc, "w") as file:
        file.write(CLIENT_RC.format(work=work))
    random.seed(23)
    problems = []
    rewrites = 0
    for number in range(args.trials):
        found, rewritten = trial(number, args, args.client, rc, load, initial, appended,
                                 1 if number % 2 == 0 else 8)
        problems += found
        rewrites += rewritten
    for line in problems:
        print(line)
    print(f"{args.client} wrote the mailbox anew during {rewrites} of {args.trials} "
          f"runs")
    if problems:
        print(f"{len(problems)} of {args.trials} trials lost or doubled messages")
        return 1
    # A trial in which the client never wrote while KESTRON ran shows
    # nothing; the timing above makes most of them do.
    if rewrites == 0:
        print("the client never wrote the mailbox while KESTRON appended")
        return 1
    print(f"{args.trials} trials: every message once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
