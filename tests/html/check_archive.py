#!/usr/bin/env python3
"""Checks a web archive with the programs that read it.

Every page must parse with html5lib's strict parser and pass `tidy -errors`
without an error. Headless Chromium opens every page from disk, runs its
scripts and gives back the DOM, which must hold only the elements and
attributes the archive's templates write, no inline script or style and no
event attribute; every link must lead to a page of the archive and to an
anchor that page has, or be an http, https or mailto address in a body,
marked nofollow noopener. The manifest that make_archive wrote says what
each page must show: the stored fields and bodies, decoded as the pages
decode them (code page 437, the screen's symbols for control bytes), the
thread trees the reply links make, the order of the messages, and words by
which the search page must find each message. The index must list every
page once, and sort its tables newest first when asked.

Usage: check_archive.py --folder DIR --manifest FILE [--chromium PATH]
       [--tidy PATH] [--screenshots DIR] [--searches N] [--items N]
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

import html5lib

# The elements and attributes the templates and the scripts put into a
# page; anything else in a DOM came from a stored text.
ALLOWED = {
    "html": {"lang"}, "head": set(), "body": {"class"},
    "meta": {"charset", "http-equiv", "content", "name"}, "title": set(),
    "link": {"rel", "href"}, "script": {"src", "defer"},
    "header": {"class"}, "nav": {"aria-label", "aria-labelledby", "class"},
    "main": set(), "footer": {"class"}, "section": {"class", "aria-labelledby"},
    "article": {"class", "id"}, "h1": set(), "h2": {"id", "class"}, "h3": {"id"},
    "h4": {"id"}, "p": {"class", "id", "role"}, "span": {"class"},
    "a": {"href", "rel"}, "dl": {"class"}, "dt": set(), "dd": set(),
    "ul": {"class"}, "ol": {"id"}, "li": set(), "time": {"datetime"},
    "pre": {"class"}, "table": {"class"}, "thead": set(), "tbody": set(),
    "tr": set(), "th": {"scope", "class", "data-sort", "aria-sort"},
    "td": {"class", "data-key"}, "button": {"type", "class"},
    "form": {"id", "role"}, "label": {"for"},
    "input": {"type", "id", "name", "autocomplete"}, "noscript": set(),
}

CSP = ("default-src 'none'; style-src 'self'; script-src 'self'; img-src 'none'; "
       "base-uri 'none'; form-action 'none'")

# The symbols the pages show for the control bytes 0 to 31 and 127.
CONTROL = ("\u2400\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9"
           "\u2642\u2640\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7"
           "\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def stored_text(data):
    """A stored field as a page shows it."""
    out = []
    for b in data:
        if b < 32:
            out.append(CONTROL[b])
        elif b == 127:
            out.append("\u2302")
        elif b >= 128:
            out.append(bytes([b]).decode("cp437"))
        else:
            out.append(chr(b))
    return "".join(out)


def body_text(data):
    """A body without markup codes as its <pre> element holds it."""
    out = []
    for b in data:
        if b in (9, 10):
            out.append(chr(b))
        else:
            out.append(stored_text(bytes([b])))
    return "".join(out)


def text_of(element):
    return "".join(element.itertext())


def parse_dom(markup):
    return html5lib.parse(markup, treebuilder="etree", namespaceHTMLElements=False)


def chromium_command(chromium, profile):
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--hide-scrollbars", f"--user-data-dir={profile}"]
    # Chromium does not start as root without it; users' runs never pass it.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.append("--no-sandbox")
    return command


def dump_dom(chromium, url):
    with tempfile.TemporaryDirectory() as profile:
        result = subprocess.run(chromium_command(chromium, profile) + ["--dump-dom", url],
                                capture_output=True, timeout=120)
    if result.returncode != 0 or not result.stdout:
        raise RuntimeError(f"chromium gave no DOM for {url}: {result.stderr[-500:]!r}")
    return result.stdout.decode("utf-8")


def screenshot(chromium, url, path):
    with tempfile.TemporaryDirectory() as profile:
        subprocess.run(chromium_command(chromium, profile) +
                       ["--window-size=1200,900", f"--screenshot={path}", url],
                       capture_output=True, timeout=120)


def url_of(path, fragment=""):
    return "file://" + urllib.parse.quote(os.path.abspath(path)) + fragment


def check_strict_parse(name, markup):
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        parser.parse(markup)
    except Exception as error:  # html5lib raises ParseError subclasses
        fail(name, f"html5lib: {error}")


def check_tidy(tidy, name, path):
    result = subprocess.run([tidy, "-errors", "-quiet", path], capture_output=True)
    errors = [line for line in result.stderr.decode("utf-8", "replace").splitlines()
              if "Error:" in line]
    if result.returncode >= 2 or errors:
        fail(name, "tidy: " + "; ".join(errors or [result.stderr.decode()[-300:]]))


def check_elements(name, dom):
    """Only the templates' elements and attributes, no script or style inline."""
    in_body = set()
    for pre in dom.iter("pre"):
        for a in pre.iter("a"):
            in_body.add(id(a))
    for element in dom.iter():
        tag = element.tag
        if not isinstance(tag, str):
            continue
        if tag not in ALLOWED:
            fail(name, f"element <{tag}> in the DOM")
            continue
        for attribute in element.attrib:
            if attribute not in ALLOWED[tag]:
                fail(name, f"attribute {attribute} on <{tag}>")
            if attribute.lower().startswith("on"):
                fail(name, f"event attribute {attribute}")
        if tag == "script" and ("src" not in element.attrib or text_of(element).strip()):
            fail(name, "a script without src, or with text")
        if tag == "meta" and element.get("http-equiv") == "Content-Security-Policy":
            if element.get("content") != CSP:
                fail(name, f"policy {element.get('content')!r}")
        if tag == "a" and "href" in element.attrib:
            href = element.get("href")
            scheme = href.split(":", 1)[0].lower() if ":" in href else ""
            if scheme:
                if scheme not in ("http", "https", "mailto"):
                    fail(name, f"link {href!r}")
                if element.get("rel") != "nofollow noopener" or id(element) not in in_body:
                    fail(name, f"address link {href!r} outside a body or without rel")
            elif element.get("rel") is not None:
                fail(name, f"rel on the archive's own link {href!r}")
    heads = dom.findall("head")
    first = heads[0][0] if heads and len(heads[0]) else None
    if first is None or first.tag != "meta" or first.get("charset") != "utf-8":
        fail(name, "the head does not begin with the charset")
    if dom.get("lang") != "en":
        fail(name, "no lang attribute")


def ids_of(dom):
    return {element.get("id") for element in dom.iter() if element.get("id")}


def check_links(name, dom, folder, page, doms):
    """Every href and src of the archive's own leads to a file and an anchor."""
    base = os.path.dirname(os.path.join(folder, page))
    for element in dom.iter():
        for attribute in ("href", "src"):
            target = element.get(attribute)
            if target is None or ":" in target.split("#", 1)[0]:
                continue
            path, _, fragment = target.partition("#")
            file = os.path.normpath(os.path.join(base, path)) if path else os.path.join(
                folder, page)
            if not os.path.abspath(file).startswith(os.path.abspath(folder) + os.sep):
                fail(name, f"link {target!r} leaves the archive")
                continue
            if not os.path.isfile(file):
                fail(name, f"link {target!r} leads to no file")
                continue
            if fragment:
                relative = os.path.relpath(file, folder)
                if relative not in doms:
                    fail(name, f"link {target!r} to a file that is no page")
                elif fragment not in ids_of(doms[relative]):
                    fail(name, f"link {target!r} to a missing anchor")


def field(container, label):
    """The <dd> after the <dt> of `label` in a field list."""
    for dl in container.iter("dl"):
        children = list(dl)
        for i, child in enumerate(children):
            if child.tag == "dt" and text_of(child) == label and i + 1 < len(children):
                return children[i + 1]
    return None


def tree_of(dom):
    """The nested lists as number -> the number of the entry they stand in."""
    nav = [n for n in dom.iter("nav") if n.get("class") == "tree"]
    if not nav:
        return None, []
    parents = {}
    order = []

    def walk(ul, parent):
        for li in ul.findall("li"):
            first = li[0] if len(li) else None
            number = int(text_of(first).lstrip("#"))
            order.append(number)
            if number in parents:
                fail("tree", f"#{number} twice")
            parents[number] = parent
            # Below the deepest list an entry names the message it answers.
            for span in li.findall("span"):
                if span.get("class") == "deeper":
                    parents[number] = int(text_of(span).strip("\u21b3 #"))
            for nested in li.findall("ul"):
                walk(nested, number)
    for ul in nav[0].findall("ul"):
        walk(ul, 0)
    return parents, order


def preorder(tree):
    children = {}
    for number in sorted(tree):
        children.setdefault(tree[number], []).append(number)
    order = []
    stack = list(reversed(children.get(0, [])))
    while stack:
        number = stack.pop()
        order.append(number)
        stack.extend(reversed(children.get(number, [])))
    return order


def check_page(entry, dom, parsed, tree_order):
    name = entry["page"]
    subject = stored_text(bytes.fromhex(entry["subject"])) or "(no subject)"
    title = dom.find(".//title")
    if entry["kind"] != "file" and (title is None or text_of(title) != subject):
        fail(name, f"title {text_of(title) if title is not None else None!r}")
    h1 = dom.find(".//h1")
    if entry["kind"] != "file" and (h1 is None or text_of(h1) != subject):
        fail(name, f"heading {text_of(h1) if h1 is not None else None!r}, not {subject!r}")
    articles = [a for a in dom.iter("article") if a.get("class") == "message"]
    if entry["kind"] == "thread":
        numbers = [int(a.get("id")[1:]) for a in articles]
        if sorted(numbers) != sorted(m["number"] for m in entry["messages"]):
            fail(name, f"messages {numbers}")
        parents, listed = tree_of(dom)
        if entry["messageCount"] >= 2:
            if parents is None or sorted(parents) != sorted(numbers):
                fail(name, "the tree does not list every message once")
            elif entry["tree"] is not None:
                expected = {int(k): v for k, v in entry["tree"].items()}
                if parents != expected:
                    fail(name, f"the tree is {parents}, the reply links make {expected}")
                if listed != preorder(expected):
                    fail(name, "the tree's order is not the drawing's")
                if tree_order and numbers != preorder(expected):
                    fail(name, f"messages not in tree order: {numbers}")
        if not tree_order and numbers != sorted(numbers):
            fail(name, "messages not in number order")
        places = {int(a.get("id")[1:]): a for a in articles}
    else:
        items = [a for a in dom.iter("article") if a.get("class") == "item"]
        places = {0: items[0]} if items else {}
    # Bodies are compared in the file's own parse: a DOM that Chromium
    # writes back out loses the first line end of a <pre> that begins with
    # one, as the serialisation rules have it.
    bodies_of = {int(a.get("id")[1:]) if a.get("id") else 0:
                 [p for p in a.iter("pre") if p.get("class") == "body"]
                 for a in parsed.iter("article")}
    for message in entry["messages"]:
        place = places.get(message["number"])
        if place is None:
            fail(name, f"no message #{message['number']}")
            continue
        where = f"{name}#{message['anchor']}"
        expected_from = stored_text(bytes.fromhex(message["fromName"]))
        sender = field(place, "From")
        if entry["kind"] == "thread" or sender is not None:
            names = [s for s in sender.iter("span") if s.get("class") == "name"] if sender \
                is not None else []
            if not names or text_of(names[0]) != expected_from:
                fail(where, f"sender {text_of(names[0]) if names else None!r}, "
                            f"not {expected_from!r}")
        to = field(place, "To")
        for pair in message["to"]:
            expected = stored_text(bytes.fromhex(pair[0]))
            if to is None or expected not in [text_of(s) for s in to.iter("span")
                                              if s.get("class") == "name"]:
                fail(where, f"recipient {expected!r} missing")
        bodies = bodies_of.get(message["number"], [])
        if message["compareBody"]:
            expected = body_text(bytes.fromhex(message["body"]))
            if len(bodies) != 1 or text_of(bodies[0]) != expected:
                got = text_of(bodies[0]) if bodies else None
                fail(where, f"body {got!r}, not {expected!r}")


def check_index(dom, manifest):
    links = {}
    for table in dom.iter("table"):
        for a in table.iter("a"):
            links[a.get("href")] = links.get(a.get("href"), 0) + 1
    for entry in manifest["pages"]:
        if links.get(entry["page"]) != 1:
            fail("index.html", f"{entry['page']} listed {links.get(entry['page'], 0)} times")
    if sum(links.values()) != manifest["items"]:
        fail("index.html", f"{sum(links.values())} rows for {manifest['items']} items")


def check_newest_first(dom):
    for table in dom.iter("table"):
        heads = [th for th in table.iter("th")]
        column = next((i for i, th in enumerate(heads) if th.get("data-sort") == "date"), None)
        if column is None:
            continue
        keys = [int(row.findall("td")[column].get("data-key"))
                for row in table.find("tbody").findall("tr")]
        if keys != sorted(keys, reverse=True):
            fail("index.html#newest-first", f"dates not newest first: {keys}")
        if heads[column].get("aria-sort") != "descending":
            fail("index.html#newest-first", "the sorted column is not marked")


def search_results(chromium, folder, query):
    """The links the search page lists, and how many items it found."""
    dom = parse_dom(dump_dom(chromium, url_of(os.path.join(folder, "search.html"),
                                              "#q=" + urllib.parse.quote(query))))
    results = dom.find(".//ol")
    if results is None:
        return [], 0
    return [a.get("href") for a in results.iter("a")], len(results.findall("li"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--chromium", default=shutil.which("chromium"))
    parser.add_argument("--tidy", default=shutil.which("tidy"))
    parser.add_argument("--screenshots")
    parser.add_argument("--searches", type=int, default=40)
    parser.add_argument("--items", type=int,
                        help="the number of items the index must list")
    args = parser.parse_args()
    folder = args.folder
    with open(args.manifest, encoding="utf-8") as file:
        manifest = json.load(file)

    pages = ["index.html", "search.html"]
    for sub in ("t", "i"):
        if os.path.isdir(os.path.join(folder, sub)):
            pages += [f"{sub}/{n}" for n in sorted(os.listdir(os.path.join(folder, sub)))]
    for page in pages:
        if not page.endswith(".html"):
            fail(page, "a file that is no page in a page folder")
    for page in pages:
        with open(os.path.join(folder, page), "rb") as file:
            check_strict_parse(page, file.read())
        if args.tidy:
            check_tidy(args.tidy, page, os.path.join(folder, page))

    doms = {}
    if args.chromium:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            dumped = pool.map(lambda p: dump_dom(args.chromium, url_of(os.path.join(folder, p))),
                              pages)
            for page, markup in zip(pages, dumped):
                doms[page] = parse_dom(markup)
    else:
        for page in pages:
            with open(os.path.join(folder, page), "rb") as file:
                doms[page] = parse_dom(file.read())
    for page in pages:
        check_elements(page, doms[page])
        check_links(page, doms[page], folder, page, doms)
    for entry in manifest["pages"]:
        if entry["page"] not in doms:
            fail(entry["page"], "no such page")
            continue
        with open(os.path.join(folder, entry["page"]), "rb") as file:
            parsed = parse_dom(file.read())
        try:
            check_page(entry, doms[entry["page"]], parsed, manifest["treeOrder"])
        except (ValueError, IndexError, AttributeError, TypeError) as error:
            fail(entry["page"], f"not as the templates make it: {error!r}")
    if args.items is not None and args.items != manifest["items"]:
        fail("catalogue", f"{manifest['items']} items, not {args.items}")
    check_index(doms["index.html"], manifest)

    if args.chromium:
        check_newest_first(parse_dom(dump_dom(
            args.chromium, url_of(os.path.join(folder, "index.html"), "#newest-first"))))
        # A word of a body finds its item; a sender's name finds the item
        # and lists the message under it.
        words, names = [], []
        for entry in manifest["pages"]:
            for message in entry["messages"]:
                if message["marker"]:
                    words.append((message["marker"], entry["page"]))
                sender = stored_text(bytes.fromhex(message["fromName"]))
                if re.search(r"[A-Za-z]{2}", sender):
                    anchor = "#" + message["anchor"] if message["anchor"] else ""
                    names.append((sender, entry["page"] + anchor))
        half = args.searches // 2
        searches = words[:args.searches - min(half, len(names))] + names[:half]

        def run(search):
            return search, search_results(args.chromium, folder, search[0])
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for (query, target), (found, items) in pool.map(run, searches):
                # A name many items share may list others first.
                if target not in found and items < 200:
                    fail("search.html", f"{query!r} does not find {target} ({items} items)")
        if args.screenshots:
            os.makedirs(args.screenshots, exist_ok=True)
            shots = [("index.png", "index.html", ""),
                     ("search.png", "search.html", "#q=" + urllib.parse.quote(
                         searches[0][0] if searches else "a"))]
            for entry in manifest["pages"][:3]:
                shots.append((entry["page"].replace("/", "-") + ".png", entry["page"], ""))
            for shot, page, fragment in shots:
                screenshot(args.chromium, url_of(os.path.join(folder, page), fragment),
                           os.path.join(args.screenshots, shot))

    for line in failures[:200]:
        print(line)
    if failures:
        print(f"{len(failures)} failures over {len(pages)} pages")
        return 1
    print(f"{len(pages)} pages checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
