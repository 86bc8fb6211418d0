#!/usr/bin/env python3
"""Checks KESTRON's mail output with independent readers.

Converts the shipped samples and a generated set of hostile store files
(make_mail_cases) with /M in several ways, then reads every message with
Python's email package under its strict policy (a defect anywhere fails),
counts the messages of every mbox with mailbox.mbox, and compares what the
readers find (names, addresses, subjects, reply links, text parts) with
what the store files hold, as the generator's manifest gives it. With
--notmuch the mboxes are indexed by notmuch, and every forum thread must
be one notmuch thread whose parent links are the store's. With --mutt
every mbox is opened in mutt, a real mail client, on a terminal of its
own, and the message count mutt shows must be the thread's.
"""
import argparse
import email
import email.header
import email.headerregistry
import email.parser
import email.policy
import email.utils
import json
import mailbox
import os
import pty
import re
import select
import shutil
import subprocess
import sys

import xxhash  # Debian's python3-xxhash

class _RememberingPolicy(email.policy.EmailPolicy):
    """The default policy, each header field value parsed once.

    The email package parses a field anew on every access, and the checks
    below read most fields several times (a Content-Type some ten times);
    a field's parse depends on nothing but its name and value, so the
    parsed field is kept and given again, defects and all. Only the most
    recent values are kept, so that memory stays small.
    """

    def header_fetch_parse(self, name, value):
        key = (name, value)
        header = _PARSED_FIELDS.get(key)
        if header is None:
            if len(_PARSED_FIELDS) >= 20000:
                _PARSED_FIELDS.clear()
            header = super().header_fetch_parse(name, value)
            _PARSED_FIELDS[key] = header
        return header


_PARSED_FIELDS = {}
STRICT = _RememberingPolicy(raise_on_defect=True)
OUR_DOMAIN = "kestron.invalid"

# The characters the screen shows for the control bytes 0 to 31.
CONTROL = ("\u2400\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB"
           "\u25D9\u2642\u2640\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C"
           "\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194"
           "\u25B2\u25BC")

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def store_text(raw):
    """A stored byte string as the characters of code page 437."""
    out = []
    for b in raw:
        if b < 32:
            out.append(CONTROL[b])
        elif b == 127:
            out.append("\u2302")
        elif b < 128:
            out.append(chr(b))
        else:
            out.append(bytes([b]).decode("cp437"))
    return "".join(out)


DOT_ATOM = re.compile(r"^[A-Za-z0-9!#$%&'*+\-/=?^_`{|}~]+(\.[A-Za-z0-9!#$%&'*+\-/=?^_`{|}~]+)*$")


def is_internet_address(raw):
    try:
        text = raw.decode("ascii")
    except UnicodeDecodeError:
        return False
    if "@" not in text:
        return False
    local, _, domain = text.partition("@")
    # One that holds "=?" would be read as an encoded word.
    return (bool(DOT_ATOM.match(local)) and bool(DOT_ATOM.match(domain))
            and "." in domain and domain.lower() != OUR_DOMAIN and "=?" not in text)


def stored_address_of(address):
    """The stored address an address read by the reader stands for."""
    if address.domain != OUR_DOMAIN:
        return f"{address.username}@{address.domain}".encode("utf-8")
    out = bytearray()
    text = address.username
    i = 0
    while i < len(text):
        if text[i] == "=" and re.fullmatch("[0-9A-F]{2}", text[i + 1:i + 3]):
            out.append(int(text[i + 1:i + 3], 16))
            i += 3
        else:
            out += text[i].encode("utf-8")
            i += 1
    return bytes(out)


def check_mailbox_entry(where, group, name_hex, address_hex, raw_name=None):
    """One stored recipient (or sender) against the entry a reader found
    for it: a mailbox whose display name is the stored name, or, for a
    stored address that is empty, a group without members named by it."""
    # The strict reader puts a space between the encoded words of a display
    # name; a name in encoded words is read from the raw field by the
    # package's decoder of encoded words, which joins them as written.
    name = bytes.fromhex(name_hex)
    stored = bytes.fromhex(address_hex)
    if not stored:
        if group.display_name is None or group.addresses:
            fail(where, f"an empty address is {group}, not a group")
            return
        found = group.display_name
    elif group.display_name is not None or len(group.addresses) != 1:
        fail(where, f"the address {stored!r} is {group}, not one mailbox")
        return
    else:
        address = group.addresses[0]
        found = address.display_name
        if is_internet_address(stored) != (address.domain != OUR_DOMAIN):
            fail(where, f"the stored address {stored!r} is {address.addr_spec!r}")
        if stored_address_of(address) != stored:
            fail(where, f"address {address.addr_spec!r} stands for "
                        f"{stored_address_of(address)!r}, stored {stored!r}")
        if address.domain == OUR_DOMAIN and not DOT_ATOM.match(address.username):
            fail(where, f"the local part of {address.addr_spec!r} needs quotes")
    if raw_name is not None and "=?" in raw_name:
        found = str(email.header.make_header(email.header.decode_header(raw_name)))
    if store_text(name) != found:
        fail(where, f"display name {found!r}, stored {name!r}")


def unquoted(text):
    """The positions and characters of `text` that stand outside quoted
    strings (a backslash in quotes escapes the next character)."""
    quoted = escaped = False
    for k, c in enumerate(text):
        if escaped:
            escaped = False
        elif quoted and c == "\\":
            escaped = True
        elif c == '"':
            quoted = not quoted
        elif not quoted:
            yield k, c


def raw_names(data, field):
    """The display names of an address field as written, one per entry
    (None for an entry without one): the field's text split at the commas
    that stand outside quotes and angle brackets, each entry's text before
    its "<" or its ":"."""
    # Only the header is read: the body has no say in the names.
    raw = email.parser.BytesHeaderParser(policy=email.policy.compat32).parsebytes(data)
    names = []
    for value in raw.get_all(field) or []:
        value = re.sub(r"\r?\n[ \t]", " ", str(value))
        cuts, bracket = [], False
        for k, c in unquoted(value):
            if c in "<>":
                bracket = c == "<"
            elif c == "," and not bracket:
                cuts.append(k)
        for start, end in zip([-1] + cuts, cuts + [len(value)]):
            entry = value[start + 1:end].strip()
            cut = next((k for k, c in unquoted(entry) if c in "<:"), None)
            names.append(entry[:cut].strip() if cut is not None else None)
    return names


def entries_of(header):
    """The entries of an address field as groups: a mailbox is a group
    without a name holding it."""
    return list(header.groups) if header is not None else []


def parse(where, data):
    """The message, every header field parsed; None after a failure."""
    try:
        msg = email.message_from_bytes(data, policy=STRICT)
        for name in msg.keys():
            value = msg[name]
            if value.defects:
                fail(where, f"{name}: {value.defects}")
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.defects:
                fail(where, f"part defects {part.defects}")
            part.get_content()
        if msg.defects:
            fail(where, f"defects {msg.defects}")
        for field in ("From", "Date", "Message-ID"):
            if msg[field] is None:
                fail(where, f"no {field}")
        return msg
    except Exception as error:  # a strict reader raises on any defect
        fail(where, f"{type(error).__name__}: {error}")
        return None


def unflowed(text):
    """The paragraphs of a format=flowed, DelSp=yes text."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out, current = [], ""
    for line in lines:
        if line.startswith(" "):
            line = line[1:]
        if line.endswith(" ") and line != "-- ":
            current += line[:-1]
        else:
            out.append(current + line)
            current = ""
    if current:
        out.append(current)
    return out


def check_body(where, msg, want, unfilled):
    """A text against what the store holds: the paragraphs a reader of
    flowed text joins, or under /C0 the stored lines. In an mbox a line of
    an 8bit text that begins "From " behind any number of ">" has one ">"
    more, which the mboxrd reader takes off; a quoted-printable text needs
    none (its "From " lines are written "=46rom "), so none is taken off
    there."""
    part = next(p for p in msg.walk() if not p.is_multipart())
    # A text with "@l" is filled at 80 columns under /C0 too.
    flowed = part.get_param("format") == "flowed"
    if not flowed and not unfilled:
        fail(where, "a filled text is not format=flowed")
        return
    text = part.get_content().replace("\r\n", "\n")
    if not flowed:
        lines = text.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        if part["Content-Transfer-Encoding"] != "quoted-printable":
            lines = [line[1:] if re.match(">+From ", line) else line for line in lines]
        found = lines
        wanted = [bytes.fromhex(line).decode("utf-8") for line in want["lines"]]
    else:
        found = unflowed(text)
        wanted = [bytes.fromhex(line).decode("utf-8") for line in want["paragraphs"]]
    if found != wanted:
        fail(where, f"text {found!r}, stored {wanted!r}")


def check_trap_body(where, msg):
    part = next(p for p in msg.walk() if not p.is_multipart())
    if part.get_param("format") != "flowed":
        return
    text = unflowed(part.get_content().replace("\r\n", "\n"))
    for wanted in ("From the start: this line begins with From.", "-- ",
                   " a line with a leading blank", "Signature"):
        if wanted not in text:
            fail(where, f"no line {wanted!r} in {text!r}")
    if not any("https://example.com/a/very/long/path/that/goes/on/and/on/and/on/"
               "beyond/the/width/of/a/line.html" in line for line in text):
        fail(where, "the long word is not whole")
    if not any(line.startswith(">From a quoted line") for line in text):
        fail(where, "no line >From")


def mbox_messages(path):
    box = mailbox.mbox(path, create=False)
    try:
        return [box.get_bytes(key) for key in box.keys()]
    finally:
        box.close()


def number_of(msg):
    """The message number X-Kestron-Number gives, None without one."""
    try:
        return int(str(msg["X-Kestron-Number"]))
    except ValueError:
        return None


def id_number(message_id):
    """The message number a forum message's ID begins with, else None."""
    try:
        return int(message_id.strip("<>").split(".")[0])
    except ValueError:
        return None


class Identities:
    """What each Message-ID stands for, across every file of a run: the
    same message (its forum, section and number), the same thread (forum,
    section, subject) or the same single item must have one ID wherever it
    was saved and whoever names it (its own Message-ID, a reply's
    In-Reply-To or References), and different ones never share an ID."""

    def __init__(self):
        self.key_of = {}
        self.id_of = {}

    def claim(self, where, message_id, key):
        known = self.key_of.setdefault(message_id, key)
        if known != key:
            fail(where, f"{message_id} stands for {known} and for {key}")
        named = self.id_of.setdefault(key, message_id)
        if named != message_id:
            fail(where, f"{key} has the IDs {named} and {message_id}")
        if key[0] != "item" and message_id != documented_id(key):
            fail(where, f"{message_id} for {key}, the manual's recipe gives "
                        f"{documented_id(key)}")


def documented_id(key):
    """The ID of a forum message or a thread as the manual says it is made:
    XXH3-128 over the fields, each behind its length in 8 bytes."""
    def field(data):
        return len(data).to_bytes(8, "little") + data
    kind, forum, section, last = key
    if kind == "message":
        data = (field(b"Forum message") + field(bytes.fromhex(forum))
                + field(bytes.fromhex(section))
                + field(last.to_bytes(8, "little", signed=True)))
        left = str(last)
    else:
        data = (field(b"Forum thread") + field(bytes.fromhex(forum))
                + field(bytes.fromhex(section)) + field(bytes.fromhex(last)))
        left = "thread"
    return f"<{left}.{xxhash.xxh3_128_hexdigest(data)}@{OUR_DOMAIN}>"


def message_key(entry, number):
    return ("message", entry["forum"], entry["section"], number)


def thread_key(entry):
    return ("thread", entry["forum"], entry["section"], entry["subject"])


def check_thread(where, messages, entry, tree_order, ids, unfilled=False):
    """tree_order: the order the tree draws the messages in, None for
    number order; unfilled: the texts are sent as stored (/C0)."""
    expected = {m["number"]: m for m in entry["messages"]}
    if len(messages) != len(expected):
        fail(where, f"{len(messages)} messages, the thread has {len(expected)}")
        return
    numbers = []
    for k, data in enumerate(messages):
        msg = parse(f"{where} #{k}", data)
        if msg is None:
            continue
        number = number_of(msg)
        numbers.append(number)
        want = expected.get(number)
        if want is None:
            fail(where, f"message {number} is not in the thread")
            continue
        ids.claim(where, str(msg["Message-ID"]), message_key(entry, number))
        if "paragraphs" in want:
            check_body(f"{where} {number}", msg, want, unfilled)
        if id_number(str(msg["Message-ID"])) != number:
            fail(where, f"Message-ID {msg['Message-ID']} for {number}")
        reply = msg["In-Reply-To"]
        parent = id_number(str(reply)) if reply is not None else 0
        if parent != want["parent"]:
            fail(where, f"{number} replies to {parent}, the store says {want['parent']}")
        if reply is not None:
            ids.claim(where, str(reply), message_key(entry, parent))
        references = str(msg["References"]).split()
        if not references or not references[0].startswith("<thread."):
            fail(where, f"{number}: References does not begin with the thread")
        elif [id_number(r) for r in references[1:]] != referenced(expected, number):
            fail(where, f"{number}: References {references[1:]}, the store's "
                        f"ancestors {referenced(expected, number)}")
        else:
            ids.claim(where, references[0], thread_key(entry))
            for reference in references[1:]:
                ids.claim(where, reference, message_key(entry, id_number(reference)))
        if reply is not None and references[-1] != str(reply):
            fail(where, f"{number}: References does not end with the parent")
        stored = msg["X-Kestron-Reply-To"]
        if (int(str(stored)) if stored is not None else 0) != want["stored"]:
            fail(where, f"{number}: X-Kestron-Reply-To {stored}")
        if str(msg["Subject"]) != store_text(bytes.fromhex(entry["subject"])):
            fail(where, f"{number}: subject {msg['Subject']!r}")
        sender = entries_of(msg["From"])
        if len(sender) != 1:
            fail(where, f"{number}: From {sender}")
        else:
            check_mailbox_entry(f"{where} {number} From", sender[0], *want["from"],
                                raw_names(data, "From")[0])
    if tree_order is not None:
        if numbers != tree_order:
            fail(where, f"messages in the order {numbers}, the tree's {tree_order}")
    elif numbers != sorted(numbers):
        fail(where, "messages not in number order")


def referenced(expected, number):
    """The numbers References must name behind the thread's ID: the
    message's ancestors from the root of its branch down to its parent, as
    the store links them; the root and the two nearest when there are more
    than three."""
    chain = []
    at = expected[number]["parent"]
    while at != 0:
        chain.append(at)
        at = expected[at]["parent"] if at in expected else 0
    if len(chain) > 3:
        chain = chain[:2] + chain[-1:]
    return chain[::-1]


def drawn_order(document):
    """The message numbers of a thread document's tree drawing, in the
    order it draws them (its messages' order under /TO)."""
    start = document.find(b"Message tree\r\n------------\r\n\r\n")
    if start < 0:
        return []
    lines = document[start:].split(b"\r\n")[3:]
    return [int(line.split()[-1].lstrip(bytes(range(128, 256))))
            for line in lines[:lines.index(b"")]]


def check_single(where, data, entry, ids):
    msg = parse(where, data)
    if msg is None:
        return
    if entry["kind"] == "forum":
        # A forum message has the ID it has inside a thread, and names the
        # parent its record names, in the thread of its subject.
        number = entry["number"]
        ids.claim(where, str(msg["Message-ID"]), message_key(entry, number))
        if id_number(str(msg["Message-ID"])) != number:
            fail(where, f"Message-ID {msg['Message-ID']} for {number}")
        reply = msg["In-Reply-To"]
        parent = id_number(str(reply)) if reply is not None else 0
        if parent != entry["stored"]:
            fail(where, f"replies to {parent}, the store says {entry['stored']}")
        references = str(msg["References"]).split()
        if (not references or not references[0].startswith("<thread.")
                or len(references) != (2 if reply is not None else 1)):
            fail(where, f"References {references}")
        else:
            ids.claim(where, references[0], thread_key(entry))
        if reply is not None:
            ids.claim(where, str(reply), message_key(entry, parent))
            if references[-1] != str(reply):
                fail(where, "References does not end with the parent")
        if str(msg["X-Kestron-Number"]) != str(number):
            fail(where, f"X-Kestron-Number {msg['X-Kestron-Number']}")
    else:
        ids.claim(where, str(msg["Message-ID"]), ("item", entry["name"]))
    if str(msg["Subject"]) != store_text(bytes.fromhex(entry["subject"])):
        fail(where, f"subject {msg['Subject']!r}")
    if "from" in entry:
        sender = entries_of(msg["From"])
        if len(sender) != 1:
            fail(where, f"From {sender}")
        else:
            check_mailbox_entry(f"{where} From", sender[0], *entry["from"],
                                raw_names(data, "From")[0])
        for field in ("to", "cc", "bcc"):
            found = entries_of(msg[field])
            if len(found) != len(entry[field]):
                fail(where, f"{field}: {len(found)} addresses, stored {len(entry[field])}")
                continue
            names = raw_names(data, field)
            for k, (address, stored) in enumerate(zip(found, entry[field])):
                check_mailbox_entry(f"{where} {field} {k}", address, *stored, names[k])
    parts = [p for p in msg.walk() if not p.is_multipart()]
    if len(parts) != entry["parts"]:
        fail(where, f"{len(parts)} text parts, stored {entry['parts']}")
    if entry["parts"] > 1 and msg.get_content_type() != "multipart/mixed":
        fail(where, f"content type {msg.get_content_type()}")
    if entry.get("trap"):
        check_trap_body(where, msg)


def run(kestron, directory, *options):
    result = subprocess.run([kestron, "*.DAT", *options], cwd=directory,
                            capture_output=True)
    if b"**ERROR**" in result.stdout or result.returncode != 0:
        fail(directory, f"kestron {' '.join(options)}: {result.returncode} "
                        f"{result.stdout.decode('latin-1')}")


def output_name(name, extension):
    return name.split(".")[0] + extension


def check_cases(directory, manifest, drawings=None, unfilled=False):
    """drawings: the text documents with the tree drawings of the threads,
    by store file name, for mail in tree order."""
    ids = Identities()
    total = 0
    for entry in manifest:
        if entry["kind"] == "thread":
            path = os.path.join(directory, output_name(entry["name"], ".MBX"))
            messages = mbox_messages(path)
            order = None
            if drawings is not None:
                order = drawn_order(drawings[entry["name"]]) or None
            check_thread(path, messages, entry, order, ids, unfilled)
            total += len(entry["messages"])
        else:
            path = os.path.join(directory, output_name(entry["name"], ".EML"))
            with open(path, "rb") as file:
                data = file.read()
            if b"\n" in data.replace(b"\r\n", b""):
                fail(path, "a line end that is not CR LF")
            check_single(path, data, entry, ids)
            total += 1
    return total


def check_samples(directory):
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        if name.endswith(".EML"):
            with open(path, "rb") as file:
                parse(path, file.read())
        elif name.endswith(".MBX"):
            messages = [parse(f"{path} #{k}", data)
                        for k, data in enumerate(mbox_messages(path))]
            ids = {number_of(m): str(m["Message-ID"]) for m in messages if m}
            for msg in messages:
                if msg is None or msg["In-Reply-To"] is None:
                    continue
                # A reply names its stored parent, in this file or not.
                stored = int(str(msg["X-Kestron-Reply-To"] or 0))
                reply = str(msg["In-Reply-To"])
                if id_number(reply) != stored or ids.get(stored, reply) != reply:
                    fail(path, f"{msg['Message-ID']} replies to {reply}, stored {stored}")


def check_recovered(kestron, directory):
    """The damaged sample converted with /M /R: every message but the one
    the damage took is read back under the strict policy, and the message
    the skipped bytes follow tells them in X-Kestron-Damaged."""
    result = subprocess.run([kestron, "TREE.DAT", "/M", "/R"], cwd=directory,
                            capture_output=True)
    if result.returncode != 1 or b"is damaged at byte" not in result.stdout:
        fail(directory, f"/M /R: {result.returncode} {result.stdout.decode('latin-1')}")
    path = os.path.join(directory, "TREE.MBX")
    messages = [parse(f"{path} #{k}", data)
                for k, data in enumerate(mbox_messages(path))]
    numbers = [number_of(m) for m in messages if m]
    if numbers != [501, 502, 503, 505, 506, 507, 508]:
        fail(path, f"messages {numbers}")
    damaged = [(number_of(m), str(m["X-Kestron-Damaged"]))
               for m in messages if m and m["X-Kestron-Damaged"] is not None]
    if damaged != [(503, "81 damaged bytes skipped at byte 361")]:
        fail(path, f"X-Kestron-Damaged on {damaged}")


def fresh(work, name, source):
    directory = os.path.join(work, name)
    shutil.rmtree(directory, ignore_errors=True)
    shutil.copytree(source, directory)
    return directory


def notmuch_check(notmuch, work, directory, manifest):
    """Every forum thread one notmuch thread with the store's parent links,
    also where it was saved in several files, with its messages saved
    alone among them."""
    root = os.path.join(work, "maildir")
    shutil.rmtree(root, ignore_errors=True)
    maildir = mailbox.Maildir(root, create=True)
    # Every message of the threads and the forum messages saved alone, by
    # what identifies it: its forum, section and number.
    id_of = {}
    files = {}
    for entry in manifest:
        if entry["kind"] == "thread":
            path = os.path.join(directory, output_name(entry["name"], ".MBX"))
            messages = mbox_messages(path)
        else:
            path = os.path.join(directory, output_name(entry["name"], ".EML"))
            with open(path, "rb") as file:
                messages = [file.read()]
        files[entry["name"]] = []
        for data in messages:
            maildir.add(data)
            msg = email.message_from_bytes(data, policy=email.policy.default)
            message_id = str(msg["Message-ID"]).strip("<>")
            files[entry["name"]].append(message_id)
            if entry["kind"] in ("thread", "forum"):
                number = number_of(msg) if entry["kind"] == "thread" else entry["number"]
                id_of[message_key(entry, number)] = message_id
    config = os.path.join(work, "notmuch-config")
    with open(config, "w") as file:
        file.write(f"[database]\npath={root}\n[new]\ntags=new\n"
                   "[search]\nexclude_tags=\n[maildir]\nsynchronize_flags=false\n")
    env = dict(os.environ, NOTMUCH_CONFIG=config)
    # notmuch's own index (Xapian) has been seen failing once, on a loaded
    # machine, with messages that index fine on every other run: it is
    # made anew once before the check fails.
    for attempt in (1, 2):
        shutil.rmtree(os.path.join(root, ".notmuch"), ignore_errors=True)
        made = subprocess.run([notmuch, "new", "--quiet"], env=env)
        if made.returncode == 0:
            break
        if attempt == 2:
            fail(root, "notmuch could not index the messages")
            return
    threads = json.loads(subprocess.run(
        [notmuch, "show", "--format=json", "--body=false", "*"], env=env,
        check=True, capture_output=True).stdout)
    found = {}  # Message-ID -> (thread index, parent ID)

    def walk(index, pairs, parent):
        for msg, replies in pairs:
            found[msg["id"]] = (index, parent)
            walk(index, replies, msg["id"])

    for index, thread in enumerate(threads):
        walk(index, thread, None)
    thread_of = {}  # thread key -> the notmuch threads its files are in
    for entry in manifest:
        if entry["name"] not in files or not files[entry["name"]]:
            continue
        if entry.get("gmime"):
            notmuch_addresses(notmuch, env, entry, files[entry["name"]][0])
        if entry["kind"] not in ("thread", "forum"):
            continue
        indexes = set()
        for message_id in files[entry["name"]]:
            if message_id not in found:
                fail(entry["name"], f"notmuch lacks {message_id}")
                continue
            indexes.add(found[message_id][0])
        if entry["kind"] == "thread":
            if len(indexes) != 1:
                fail(entry["name"], f"notmuch shows the thread as {len(indexes)} threads")
            thread_of.setdefault(thread_key(entry), set()).update(indexes)
            numbered = entry["messages"]
        else:
            numbered = [{"number": entry["number"], "parent": entry["stored"]}]
        for m in numbered:
            message_id = id_of[message_key(entry, m["number"])]
            if message_id not in found:
                continue
            # The parent is the stored one wherever it was saved; one saved
            # nowhere leaves the reply at the top.
            want = id_of.get(message_key(entry, m["parent"])) if m["parent"] else None
            parent = found[message_id][1]
            if parent != want:
                fail(entry["name"], f"notmuch: {m['number']} under {parent}, store {want}")
    for key, indexes in thread_of.items():
        if len(indexes) != 1:
            fail(str(key), f"notmuch shows one thread saved in several files as "
                           f"{len(indexes)} threads")


def notmuch_addresses(notmuch, env, entry, message_id):
    """The sender and recipients notmuch (GMime) reads from an e-mail: one
    address for every stored one that is not empty (an empty one is a
    group without members, which lists none), each the stored address and
    name."""
    where = f"{entry['name']} in notmuch"
    listed = json.loads(subprocess.run(
        [notmuch, "address", "--format=json", "--output=sender", "--output=recipients",
         "--deduplicate=no", f"id:{message_id}"],
        env=env, check=True, capture_output=True).stdout)
    stored = [entry["from"]] + entry["to"] + entry["cc"] + entry["bcc"]
    wanted = [(n, a) for n, a in stored if a]
    if len(listed) != len(wanted):
        fail(where, f"{len(listed)} addresses, stored {len(wanted)}: "
                    f"{[a['name-addr'] for a in listed]}")
        return
    for k, (got, (name_hex, address_hex)) in enumerate(zip(listed, wanted)):
        address = bytes.fromhex(address_hex)
        local, _, domain = got["address"].rpartition("@")
        if domain != OUR_DOMAIN:
            read = got["address"].encode("utf-8")
        elif not DOT_ATOM.match(local):
            fail(where, f"{k}: the local part of {got['address']!r} needs quotes")
            continue
        else:
            read = stored_address_of(email.headerregistry.Address(username=local,
                                                                  domain=domain))
        if read != address or is_internet_address(address) != (domain != OUR_DOMAIN):
            fail(where, f"{k}: {got['address']!r} for the stored address {address!r}")
        # notmuch shows a name with its runs of blanks made one.
        name = " ".join(store_text(bytes.fromhex(name_hex)).split())
        if " ".join(got["name"].split()) != name:
            fail(where, f"{k}: name {got['name']!r}, stored {name!r}")


MUTTRC = """set mbox_type=mbox
set read_only=yes
set sort=threads
set status_format="mutt-count %m end"
set mark_old=no
set quit=yes
"""


def mutt_count(mutt, muttrc, path):
    """The number of messages mutt lists for the mbox at path, or None."""
    pid, terminal = pty.fork()
    if pid == 0:
        environment = dict(os.environ, TERM="xterm", LINES="24", COLUMNS="80")
        os.execvpe(mutt, [mutt, "-n", "-F", muttrc, "-R", "-f", path,
                          "-e", "push <quit>"], environment)
    screen = b""
    while True:
        ready, _, _ = select.select([terminal], [], [], 60)
        if not ready:
            os.kill(pid, 9)
            break
        try:
            chunk = os.read(terminal, 65536)
        except OSError:
            break
        if not chunk:
            break
        screen += chunk
    os.waitpid(pid, 0)
    os.close(terminal)
    counts = re.findall(rb"mutt-count (\d+) end", screen)
    return int(counts[-1]) if counts else None


def mutt_check(mutt, work, directory, manifest):
    """Every thread's mbox opens in mutt with all its messages."""
    muttrc = os.path.join(work, "muttrc")
    with open(muttrc, "w") as file:
        file.write(MUTTRC)
        # Without a folder of its own mutt asks whether to create ~/Mail
        # when that is missing, and waits for the answer.
        file.write(f'set folder="{work}"\n')
    for entry in manifest:
        if entry["kind"] != "thread":
            continue
        path = os.path.join(directory, output_name(entry["name"], ".MBX"))
        count = mutt_count(mutt, muttrc, path)
        if count != len(entry["messages"]):
            fail(path, f"mutt lists {count} messages, "
                       f"the thread has {len(entry['messages'])}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kestron", required=True)
    parser.add_argument("--cases", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--notmuch")
    parser.add_argument("--mutt")
    args = parser.parse_args()
    work = args.work
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, "source")
    shutil.rmtree(source, ignore_errors=True)
    os.makedirs(source)
    subprocess.run([args.cases, source], check=True)
    with open(os.path.join(source, "MANIFEST.JSON")) as file:
        manifest = json.load(file)

    if args.mutt:
        directory = fresh(work, "number", source)
        run(args.kestron, directory, "/M", "/TO")
        mutt_check(args.mutt, work, directory, manifest)
    elif args.notmuch:
        directory = fresh(work, "number", source)
        run(args.kestron, directory, "/M")
        notmuch_check(args.notmuch, work, directory, manifest)
    else:
        check_recovered(args.kestron,
                        fresh(work, "damaged", os.path.join(args.samples, "damaged")))
        samples = fresh(work, "samples", args.samples)
        run(args.kestron, samples, "/M")
        check_samples(samples)
        run(args.kestron, samples, "/M", "/TO", "/C0")
        check_samples(samples)

        directory = fresh(work, "number", source)
        run(args.kestron, directory, "/M")
        total = check_cases(directory, manifest)
        again = fresh(work, "again", source)
        run(args.kestron, again, "/M")
        for name in sorted(os.listdir(directory)):
            if name.endswith((".EML", ".MBX")):
                with open(os.path.join(directory, name), "rb") as a, \
                        open(os.path.join(again, name), "rb") as b:
                    if a.read() != b.read():
                        fail(name, "differs between two runs")

        directory = fresh(work, "tree", source)
        run(args.kestron, directory, "/M", "/TO")
        drawn = fresh(work, "drawn", source)
        run(args.kestron, drawn, "/T")
        drawings = {}
        for entry in manifest:
            if entry["kind"] == "thread":
                with open(os.path.join(drawn, output_name(entry["name"], ".TXT")),
                          "rb") as file:
                    drawings[entry["name"]] = file.read()
        check_cases(directory, manifest, drawings)

        directory = fresh(work, "unfilled", source)
        run(args.kestron, directory, "/M", "/C0")
        check_cases(directory, manifest, unfilled=True)

        directory = fresh(work, "mailbox", source)
        with open(os.path.join(directory, "ALL.MBX"), "wb") as file:
            file.write(b"From x@y Thu Jan  1 00:00:00 1970\nSubject: old\n\nno line end")
        run(args.kestron, directory, "/MALL.MBX")
        run(args.kestron, directory, "/MALL.MBX", "/C40", "/TO")
        messages = mbox_messages(os.path.join(directory, "ALL.MBX"))
        if len(messages) != 2 * total + 1:
            fail("ALL.MBX", f"{len(messages)} messages, {2 * total + 1} expected")
        for k, data in enumerate(messages[1:]):
            parse(f"ALL.MBX #{k + 1}", data)

    for line in failures[:200]:
        print(line)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("all mail read back as stored")
    return 0


if __name__ == "__main__":
    # notmuch nests a reply chain 3,000 deep in its JSON: reading it takes
    # a deep recursion, on a thread with room for it.
    import threading
    sys.setrecursionlimit(100000)
    threading.stack_size(512 * 1024 * 1024)
    outcome = []
    worker = threading.Thread(target=lambda: outcome.append(main()))
    worker.start()
    worker.join()
    sys.exit(outcome[0] if outcome else 1)
