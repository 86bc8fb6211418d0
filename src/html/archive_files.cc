#include "html/archive_files.h"

namespace kestron {
namespace {

constexpr std::string_view kStyleSheet =
    R"css(/* The stylesheet of a web archive made by KESTRON. */
:root {
  color-scheme: light dark;
  --page: #fbfaf7;
  --text: #1f1e1b;
  --quiet: #5d5a52;
  --link: #0b4f9c;
  --visited: #6a3c97;
  --rule: #d9d5cb;
  --panel: #f1efe8;
  --mark: #fff1b8;
}
@media (prefers-color-scheme: dark) {
  :root {
    --page: #171715;
    --text: #e7e4dc;
    --quiet: #a9a59b;
    --link: #8ebcff;
    --visited: #cba8ff;
    --rule: #3b3a35;
    --panel: #20201d;
    --mark: #4a4020;
  }
}
html { background: var(--page); color: var(--text); }
body {
  margin: 0 auto;
  max-width: 62rem;
  padding: 0.75rem 1rem 2rem;
  font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif;
}
a { color: var(--link); }
a:visited { color: var(--visited); }
h1 { font-size: 1.6rem; line-height: 1.25; margin: 0.5rem 0; overflow-wrap: anywhere; }
h2 { font-size: 1.3rem; margin: 1.5rem 0 0.5rem; }
h3 { font-size: 1.1rem; margin: 1rem 0 0.25rem; }
h4 { font-size: 1rem; margin: 1rem 0 0.25rem; }
header.site nav { display: flex; flex-wrap: wrap; gap: 0.25rem 1rem; font-size: 0.95rem; }
header.site { border-bottom: 1px solid var(--rule); padding-bottom: 0.5rem; }
footer.site { border-top: 1px solid var(--rule); margin-top: 2rem; color: var(--quiet); font-size: 0.9rem; }
.absent, .kind, .summary, .unread, .deeper { color: var(--quiet); }
dl.fields, dl.thread-fields {
  display: grid;
  grid-template-columns: minmax(6rem, max-content) 1fr;
  gap: 0 1rem;
  margin: 0.25rem 0 0.75rem;
}
dl.fields dt, dl.thread-fields dt { color: var(--quiet); }
dl.fields dd, dl.thread-fields dd { margin: 0; overflow-wrap: anywhere; }
ul.recipients, ul.keywords { list-style: none; margin: 0; padding: 0; }
.private { font-size: 0.8rem; border: 1px solid var(--rule); border-radius: 3px; padding: 0 0.3rem; vertical-align: middle; }
pre.body {
  white-space: pre-wrap;
  overflow-wrap: anywhere;
  tab-size: 5;
  margin: 0.5rem 0 1rem;
  padding: 0.75rem 1rem;
  background: var(--panel);
  border-radius: 4px;
  font: 0.95rem/1.45 ui-monospace, "Cascadia Mono", "DejaVu Sans Mono", Menlo, Consolas, monospace;
}
article.message { border-top: 1px solid var(--rule); margin-top: 1.25rem; }
article.message:target { background: var(--mark); }
nav.tree ul { list-style: none; margin: 0; padding-left: 1.25rem; border-left: 1px solid var(--rule); }
nav.tree > ul { padding-left: 0; border-left: none; }
nav.tree li { margin: 0.1rem 0; }
nav.tree .from { color: var(--quiet); }
table { border-collapse: collapse; width: 100%; margin: 0.25rem 0 1rem; table-layout: fixed; }
th.subject { width: 40%; }
th.count { width: 6rem; }
th.date { width: 8rem; }
nav.contents ul { margin: 0.25rem 0; }
th, td { text-align: left; vertical-align: top; padding: 0.25rem 0.5rem; border-bottom: 1px solid var(--rule); }
td.count { text-align: right; }
td.date { white-space: nowrap; }
td.subject { overflow-wrap: anywhere; }
th button.sort { font: inherit; font-weight: bold; color: inherit; background: none; border: none; padding: 0; cursor: pointer; }
th[aria-sort="ascending"] button.sort::after { content: " \25B2"; }
th[aria-sort="descending"] button.sort::after { content: " \25BC"; }
#search-form { display: flex; flex-wrap: wrap; gap: 0.5rem; align-items: center; margin: 0.5rem 0 1rem; }
#search-form label { flex-basis: 100%; }
#search-form input { flex: 1 1 16rem; font: inherit; padding: 0.3rem 0.5rem; }
#search-form button { font: inherit; padding: 0.3rem 0.8rem; }
#search-results li { margin: 0.4rem 0; }
#search-results ul { list-style: none; margin: 0.2rem 0; padding-left: 1.25rem; }
#search-results ul li { margin: 0.1rem 0; }
#search-results .from, #search-results .date { color: var(--quiet); margin-left: 0.5rem; }
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  header.site, footer.site, #search-form { display: none; }
  a, a:visited { color: inherit; text-decoration: none; }
  pre.body { background: none; padding: 0; border-radius: 0; }
  article.message { break-inside: auto; }
  h1, h2, h3, h4 { break-after: avoid; }
}
)css";

constexpr std::string_view kSortScript =
    R"js(// Sorts the tables of the index of a web archive made by KESTRON by any
// column: a click on a column's heading sorts by it, a second click the
// other way round. "#newest-first" at the end of the page's address sorts
// every table by its first date, newest first.
"use strict";
(function () {
  function keyOf(row, column, kind) {
    var cell = row.cells[column];
    if (!cell) return "";
    if (kind === "date") return Number(cell.getAttribute("data-key") || "-1");
    if (kind === "number") return Number(cell.textContent);
    return cell.textContent.toLowerCase();
  }

  function sortTable(table, column, kind, descending) {
    var body = table.tBodies[0];
    if (!body) return;
    var rows = Array.prototype.slice.call(body.rows);
    var keyed = rows.map(function (row, place) {
      return { row: row, key: keyOf(row, column, kind), place: place };
    });
    keyed.sort(function (a, b) {
      var order = a.key < b.key ? -1 : a.key > b.key ? 1 : a.place - b.place;
      return descending ? -order : order;
    });
    keyed.forEach(function (k) { body.appendChild(k.row); });
    var heads = table.tHead.rows[0].cells;
    for (var i = 0; i < heads.length; i++) {
      if (i === column) {
        heads[i].setAttribute("aria-sort", descending ? "descending" : "ascending");
      } else {
        heads[i].removeAttribute("aria-sort");
      }
    }
  }

  function setUp(table) {
    if (!table.tHead) return;
    var heads = table.tHead.rows[0].cells;
    Array.prototype.forEach.call(heads, function (head, column) {
      var kind = head.getAttribute("data-sort");
      if (!kind) return;
      var button = document.createElement("button");
      button.type = "button";
      button.className = "sort";
      button.textContent = head.textContent;
      head.textContent = "";
      head.appendChild(button);
      button.addEventListener("click", function () {
        var descending = head.getAttribute("aria-sort") === "ascending";
        sortTable(table, column, kind, descending);
      });
    });
  }

  function firstDateColumn(table) {
    var heads = table.tHead ? table.tHead.rows[0].cells : [];
    for (var i = 0; i < heads.length; i++) {
      if (heads[i].getAttribute("data-sort") === "date") return i;
    }
    return -1;
  }

  function sortAllNewestFirst() {
    Array.prototype.forEach.call(document.querySelectorAll("table.sortable"), function (table) {
      var column = firstDateColumn(table);
      if (column >= 0) sortTable(table, column, "date", true);
    });
  }

  Array.prototype.forEach.call(document.querySelectorAll("table.sortable"), setUp);
  if (location.hash === "#newest-first") sortAllNewestFirst();
  window.addEventListener("hashchange", function () {
    if (location.hash === "#newest-first") sortAllNewestFirst();
  });
})();
)js";

constexpr std::string_view kSearchScript =
    R"js(// The search page of a web archive made by KESTRON. It looks through the
// data of search-data.js, which assigns it to kestronSearch. What is typed
// is folded as the data's words are (lower case, accents taken off) and
// cut into words; an item is found when every word typed begins one of
// its words, of its subject or of a sender's name, and the messages whose
// sender's name holds the most of the words typed are listed under it. The words searched for stand in the
// page's address ("search.html#q=words"), so a search can be kept as a
// bookmark.
"use strict";
(function () {
  var shownItems = 200;
  var shownMessages = 20;
  var longestWord = 32;
  var form = document.getElementById("search-form");
  var input = document.getElementById("search-words");
  var status = document.getElementById("search-status");
  var results = document.getElementById("search-results");
  var data = window.kestronSearch;

  function fold(text) {
    return text.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase()
      .replace(/\u03c2/g, "\u03c3");
  }
  // A word keeps at most its first 32 bytes of UTF-8, as the data's do.
  function cut(word) {
    var bytes = 0;
    var kept = "";
    for (var ch of word) {
      var code = ch.codePointAt(0);
      bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
      if (bytes > longestWord) break;
      kept += ch;
    }
    return kept;
  }
  function wordsOf(text) {
    return fold(text).split(/[^\p{L}\p{N}]+/u).filter(function (w) { return w.length > 1; })
      .map(cut);
  }
  function spaced(text) { return " " + wordsOf(text).join(" "); }

  var items = [];
  if (data && data.items && data.messages) {
    items = data.items.map(function (item) {
      return { page: item[0], subject: item[1], kind: item[2], date: item[3],
               words: " " + item[4] + spaced(item[1]), messages: [] };
    });
    data.messages.forEach(function (m) {
      var item = items[m[0]];
      if (item) {
        item.messages.push({ anchor: m[1], sender: m[2], date: m[3], names: spaced(m[2]) });
      }
    });
  }

  function has(words, term) { return words.indexOf(" " + term) >= 0; }

  function matches(item, terms) {
    return terms.every(function (term) {
      return has(item.words, term) ||
        item.messages.some(function (m) { return has(m.names, term); });
    });
  }

  function say(text) { status.textContent = text; }

  function span(className, text) {
    var element = document.createElement("span");
    element.className = className;
    element.textContent = text;
    return element;
  }

  function show(item, named) {
    var li = document.createElement("li");
    var link = document.createElement("a");
    link.setAttribute("href", item.page);
    link.textContent = item.subject || "(no subject)";
    li.appendChild(link);
    if (item.date) li.appendChild(span("date", item.date));
    var listed = named.filter(function (m) { return m.anchor; });
    if (listed.length > 0) {
      var list = document.createElement("ul");
      listed.slice(0, shownMessages).forEach(function (m) {
        var entry = document.createElement("li");
        var to = document.createElement("a");
        to.setAttribute("href", item.page + "#" + m.anchor);
        to.textContent = "#" + m.anchor.slice(1);
        entry.appendChild(to);
        entry.appendChild(span("from", m.sender));
        if (m.date) entry.appendChild(span("date", m.date));
        list.appendChild(entry);
      });
      if (listed.length > shownMessages) {
        var more = document.createElement("li");
        more.textContent = "and " + (listed.length - shownMessages) + " more";
        list.appendChild(more);
      }
      li.appendChild(list);
    } else if (named.length > 0 && named[0].sender) {
      li.appendChild(span("from", named[0].sender));
    }
    results.appendChild(li);
  }

  function search(query) {
    while (results.firstChild) results.removeChild(results.firstChild);
    if (!data) {
      say("The search data (search-data.js) is missing.");
      return;
    }
    var terms = wordsOf(query);
    if (terms.length === 0) {
      say("Type a name, a subject or words of a message.");
      return;
    }
    var found = 0;
    items.forEach(function (item) {
      if (!matches(item, terms)) return;
      // The messages whose sender's name holds the most of the words.
      var best = 0;
      var scored = item.messages.map(function (m) {
        var score = terms.filter(function (term) { return has(m.names, term); }).length;
        best = Math.max(best, score);
        return { message: m, score: score };
      });
      var named = best === 0 ? [] : scored.filter(function (s) { return s.score === best; })
        .map(function (s) { return s.message; });
      if (found < shownItems) show(item, named);
      found++;
    });
    var text = found === 1 ? "1 item found." : found + " items found.";
    if (found > shownItems) text += " The first " + shownItems + " are shown.";
    if (data.wordsLeftOut > 0) {
      text += " The words of " + data.wordsLeftOut +
        " items are not in the search data, which is full; they are found by subject and sender.";
    }
    say(text);
  }

  function queryOfAddress() {
    var hash = location.hash;
    if (hash.indexOf("#q=") !== 0) return null;
    try {
      return decodeURIComponent(hash.slice(3).replace(/\+/g, " "));
    } catch (e) {
      return null;
    }
  }

  function fromAddress() {
    var query = queryOfAddress();
    if (query === null) return;
    input.value = query;
    search(query);
  }

  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var wanted = "#q=" + encodeURIComponent(input.value);
    if (location.hash === wanted) {
      search(input.value);
    } else {
      location.hash = wanted;
    }
  });
  window.addEventListener("hashchange", fromAddress);
  fromAddress();
})();
)js";

}  // namespace

std::string_view styleSheet() { return kStyleSheet; }
std::string_view sortScript() { return kSortScript; }
std::string_view searchScript() { return kSearchScript; }

}  // namespace kestron
