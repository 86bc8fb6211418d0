#include "html/index_page.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "html/archive_catalogue.h"
#include "html/archive_layout.h"
#include "html/html_text.h"
#include "html/item_pages.h"
#include "html/page_dates.h"
#include "html/page_frame.h"
#include "html/page_parts.h"

namespace kestron {
namespace {

using Rows = std::vector<const CatalogueEntry*>;

// Rows by date, then by subject, then by page, so that the order is the
// same on every run.
void sortByDate(Rows& rows) {
  std::sort(rows.begin(), rows.end(),
            [](const CatalogueEntry* a, const CatalogueEntry* b) {
              int64_t ka = dateSortKey(a->firstDate);
              int64_t kb = dateSortKey(b->firstDate);
              if (ka != kb) return ka < kb;
              if (a->subject != b->subject) return a->subject < b->subject;
              return a->page < b->page;
            });
}

bool hasDates(const CatalogueEntry& entry) {
  return entry.type != ItemType::ForumThread || isRealDate(entry.firstDate);
}

// A table cell of a date, with the key the sorting script orders it by.
void appendDateCell(const CatalogueEntry& entry, const StoreTimestamp& date,
                    std::string& out) {
  if (!hasDates(entry)) {
    out.append("<td class=\"date\" data-key=\"-1\">\u2014</td>");
    return;
  }
  out.append("<td class=\"date\" data-key=\"");
  appendNumber(dateSortKey(date), out);
  out.append("\">");
  appendDateElement(date, false, out);
  out.append("</td>");
}

void appendSubjectCell(const CatalogueEntry& entry, std::string& out) {
  out.append("<td class=\"subject\"><a href=\"");
  appendEscaped(entry.page, out);
  out.append("\">");
  appendStoreTextOr(entry.subject, "no subject", out);
  out.append("</a></td>");
}

void appendTextCell(std::string_view bytes, std::string& out) {
  out.append("<td>");
  appendStoreText(bytes, out);
  out.append("</td>");
}

struct Column {
  std::string_view label;
  std::string_view kind;  // "subject", "count", "date" or "text"
  std::string_view sort;  // "text", "number" or "date"
};

void appendTableStart(std::initializer_list<Column> columns, std::string& out) {
  out.append("<table class=\"sortable\">\n<thead><tr>");
  for (const Column& column : columns) {
    out.append("<th scope=\"col\" class=\"");
    out.append(column.kind);
    out.append("\" data-sort=\"");
    out.append(column.sort);
    out.append("\">");
    out.append(column.label);
    out.append("</th>");
  }
  out.append("</tr></thead>\n<tbody>\n");
}

void appendTableEnd(std::string& out) { out.append("</tbody>\n</table>\n"); }

void appendSectionTable(Rows rows, std::string& out) {
  sortByDate(rows);
  appendTableStart({{"Subject", "subject", "text"},
                    {"Messages", "count", "number"},
                    {"First", "date", "date"},
                    {"Last", "date", "date"},
                    {"First sender", "text", "text"}},
                   out);
  for (const CatalogueEntry* entry : rows) {
    out.append("<tr>");
    appendSubjectCell(*entry, out);
    out.append("<td class=\"count\">");
    appendNumber(entry->messageCount, out);
    out.append("</td>");
    appendDateCell(*entry, entry->firstDate, out);
    appendDateCell(*entry, entry->lastDate, out);
    appendTextCell(entry->sender, out);
    out.append("</tr>\n");
  }
  appendTableEnd(out);
}

void appendItemTable(std::string_view anchor, std::string_view heading, Rows rows,
                     bool withSender, std::string& out) {
  if (rows.empty()) return;
  sortByDate(rows);
  out.append("<section class=\"items\">\n<h2 id=\"");
  out.append(anchor);
  out.append("\">");
  out.append(heading);
  out.append("</h2>\n");
  if (withSender) {
    appendTableStart({{"Date", "date", "date"},
                      {"From", "text", "text"},
                      {"Subject", "subject", "text"}},
                     out);
  } else {
    appendTableStart({{"Date", "date", "date"}, {"Subject", "subject", "text"}}, out);
  }
  for (const CatalogueEntry* entry : rows) {
    out.append("<tr>");
    appendDateCell(*entry, entry->firstDate, out);
    if (withSender) appendTextCell(entry->sender, out);
    appendSubjectCell(*entry, out);
    out.append("</tr>\n");
  }
  appendTableEnd(out);
  out.append("</section>\n");
}

void appendCount(int64_t count, std::string_view one, std::string_view many,
                 std::string& out) {
  appendNumber(count, out);
  out.push_back(' ');
  out.append(count == 1 ? one : many);
}

using Forums = std::map<std::string_view, std::map<std::string_view, Rows>>;

void appendContentsLink(std::string_view anchor, std::string_view label,
                        std::string& out) {
  out.append("<a href=\"#");
  out.append(anchor);
  out.append("\">");
  out.append(label);
  out.append("</a>");
}

// The parts of the index, each forum with its sections.
void appendContents(const Forums& forums, bool emails, bool articles, bool stories,
                    std::string& out) {
  if (forums.empty() && !emails && !articles && !stories) return;
  out.append("<nav class=\"contents\" aria-label=\"Contents\">\n<ul>\n");
  if (!forums.empty()) {
    out.append("<li>");
    appendContentsLink("forums", "Forums", out);
    out.append("\n<ul>\n");
    for (const auto& [forum, sections] : forums) {
      out.append("<li><a href=\"#");
      out.append(forumAnchor(forum));
      out.append("\">");
      appendStoreTextOr(forum, "no forum", out);
      out.append("</a>:");
      for (const auto& [section, rows] : sections) {
        out.append(" <a href=\"#");
        out.append(sectionAnchor(forum, section));
        out.append("\">");
        appendStoreTextOr(section, "no section", out);
        out.append("</a>");
      }
      out.append("</li>\n");
    }
    out.append("</ul>\n</li>\n");
  }
  if (emails) {
    out.append("<li>");
    appendContentsLink(kEmailAnchor, "E-mail messages", out);
    out.append("</li>\n");
  }
  if (articles) {
    out.append("<li>");
    appendContentsLink(kArticleAnchor, "Display articles", out);
    out.append("</li>\n");
  }
  if (stories) {
    out.append("<li>");
    appendContentsLink(kStoryAnchor, "ENS stories", out);
    out.append("</li>\n");
  }
  out.append("</ul>\n</nav>\n");
}

}  // namespace

std::string indexPage(const Catalogue& catalogue) {
  // Forum, then section, by their stored bytes.
  Forums forums;
  Rows emails;
  Rows articles;
  Rows stories;
  int64_t threads = 0;
  int64_t threadMessages = 0;
  for (const CatalogueEntry& entry : catalogue.entries()) {
    switch (entry.type) {
      case ItemType::ForumThread:
        ++threads;
        threadMessages += entry.messageCount;
        [[fallthrough]];
      case ItemType::ForumMessage:
        forums[entry.forum][entry.section].push_back(&entry);
        break;
      case ItemType::EmailMessage:
        emails.push_back(&entry);
        break;
      case ItemType::DisplayArticle:
        articles.push_back(&entry);
        break;
      case ItemType::EnsStory:
        stories.push_back(&entry);
        break;
    }
  }

  std::string out;
  PageFrame frame;
  frame.title = "Message archive";
  frame.kind = "index";
  frame.scripts = {kSortScriptFile};
  appendPageStart(frame, out);
  out.append("<h1>Message archive</h1>\n<p class=\"summary\">");
  appendCount(threads, "forum thread", "forum threads", out);
  out.append(" with ");
  appendCount(threadMessages, "message", "messages", out);
  out.append(", ");
  appendCount(static_cast<int64_t>(catalogue.entries().size()) - threads, "single item",
              "single items", out);
  out.append(".</p>\n");

  appendContents(forums, !emails.empty(), !articles.empty(), !stories.empty(), out);
  if (!forums.empty()) {
    out.append("<section class=\"forums\">\n<h2 id=\"forums\">Forums</h2>\n");
    for (const auto& [forum, sections] : forums) {
      out.append("<section class=\"forum\">\n<h3 id=\"");
      out.append(forumAnchor(forum));
      out.append("\">");
      appendStoreTextOr(forum, "no forum", out);
      out.append("</h3>\n");
      for (const auto& [section, rows] : sections) {
        out.append("<section class=\"section\">\n<h4 id=\"");
        out.append(sectionAnchor(forum, section));
        out.append("\">");
        appendStoreTextOr(section, "no section", out);
        out.append("</h4>\n");
        appendSectionTable(rows, out);
        out.append("</section>\n");
      }
      out.append("</section>\n");
    }
    out.append("</section>\n");
  }
  appendItemTable(kEmailAnchor, "E-mail messages", std::move(emails), true, out);
  appendItemTable(kArticleAnchor, "Display articles", std::move(articles), false, out);
  appendItemTable(kStoryAnchor, "ENS stories", std::move(stories), false, out);
  if (catalogue.entries().empty()) {
    out.append("<p class=\"empty\">The archive holds no items yet.</p>\n");
  }
  appendPageEnd({}, out);
  return out;
}

}  // namespace kestron
