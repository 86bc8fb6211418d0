#include "html/item_pages.h"

#include <optional>
#include <span>
#include <string>

#include "html/archive_layout.h"
#include "html/body_html.h"
#include "html/html_text.h"
#include "html/page_dates.h"
#include "html/page_frame.h"
#include "html/page_parts.h"
#include "html/page_writer.h"
#include "html/search_words.h"
#include "store/item_type.h"
#include "store/single_items.h"
#include "store/store_header.h"

namespace kestron {
namespace {

constexpr std::string_view kRoot = "../";

// What every single item's page and entry begin with.
struct ItemStart {
  ItemType type;
  std::string_view subject;
  std::string_view sender;
  StoreTimestamp date;
  std::string_view forum;
  std::string_view section;
};

CatalogueEntry entryOf(const ItemStart& start, const PageSettings& settings) {
  CatalogueEntry entry;
  entry.type = start.type;
  entry.inputName.assign(settings.inputName);
  entry.forum.assign(start.forum);
  entry.section.assign(start.section);
  entry.subject.assign(start.subject);
  entry.sender.assign(start.sender);
  entry.messageCount = 1;
  entry.firstDate = start.date;
  entry.lastDate = start.date;
  return entry;
}

// " <a href="../index.html#ANCHOR">LABEL</a>"
void appendIndexCrumb(std::string_view anchor, std::string_view label, std::string& out) {
  out.append(" <a href=\"");
  out.append(kRoot);
  out.append(kIndexPageFile);
  out.push_back('#');
  out.append(anchor);
  out.append("\">");
  out.append(label);
  out.append("</a>");
}

void appendTextField(std::string_view label, std::string_view bytes, std::string& out) {
  appendFieldStart(label, out);
  appendStoreText(bytes, out);
  out.append("</dd>\n");
}

void appendPlaceFields(std::string_view forum, std::string_view section,
                       std::string& out) {
  if (!forum.empty()) appendTextField("Forum", forum, out);
  if (!section.empty()) appendTextField("Section", section, out);
}

// From the page's start into its field list, with the item's forum and
// section where it names them; gives the item's entry.
CatalogueEntry beginItemPage(const ItemStart& start, std::string crumbs,
                             const PageSettings& settings, PageWriter& page) {
  PageFrame frame;
  frame.root = kRoot;
  appendTitleText(start.subject, "no subject", frame.title);
  frame.kind = "item";
  frame.crumbs = std::move(crumbs);
  std::string& out = page.out();
  appendPageStart(frame, out);
  out.append("<article class=\"item\">\n<h1>");
  appendStoreTextOr(start.subject, "no subject", out);
  out.append("</h1>\n<p class=\"kind\">");
  out.append(itemTypeName(start.type));
  out.append("</p>\n<dl class=\"fields\">\n");
  appendPlaceFields(start.forum, start.section, out);
  return entryOf(start, settings);
}

void appendDateField(const StoreTimestamp& date, std::string& out) {
  appendFieldStart("Date", out);
  appendDateElement(date, true, out);
  out.append("</dd>\n");
}

void appendRecipients(std::string_view label, const RecipientList& list,
                      SearchWords& words, std::string& out) {
  if (list.empty()) return;
  appendFieldStart(label, out);
  out.append("<ul class=\"recipients\">");
  for (const RecipientEntry& entry : list) {
    out.append("<li>");
    appendNameAndAddress(entry.name, entry.address, out);
    out.append("</li>");
    words.add(entry.name);
    words.add(entry.address);
  }
  out.append("</ul></dd>\n");
}

void appendSender(const MailBlock& block, SearchWords& words, std::string& out) {
  appendFieldStart("From", out);
  appendNameAndAddress(block.senderName, block.senderAddress, out);
  out.append("</dd>\n");
  words.add(block.senderName);
  words.add(block.senderAddress);
}

// From the end of the field list to the end of the page, with the body.
void endFields(std::string& out) { out.append("</dl>\n"); }

// The end of the page, and the item's words and one message in its entry.
void endItemPage(const PageSettings& settings, const SearchWords& words,
                 CatalogueEntry& entry, PageWriter& page) {
  page.out().append("</article>\n");
  appendPageEnd(settings.inputName, page.out());
  page.flush();
  MessageEntry message;
  message.sender = entry.sender;
  message.date = entry.firstDate;
  entry.messages.push_back(std::move(message));
  entry.words = words.text();
}

RecipientList joined(const RecipientList& first, const RecipientList& further) {
  RecipientList all = first;
  all.insert(all.end(), further.begin(), further.end());
  return all;
}

}  // namespace

CatalogueEntry writeEmailPage(EmailItem& item, const StoreHeader& header,
                              const PageSettings& settings, PageWriter& page) {
  const MailBlock& block = item.block;
  std::string crumbs;
  appendIndexCrumb(kEmailAnchor, "E-mail messages", crumbs);
  CatalogueEntry entry =
      beginItemPage({ItemType::EmailMessage, block.subject, block.senderName, block.date,
                     header.forumName, header.sectionName},
                    std::move(crumbs), settings, page);
  SearchWords words;
  std::string& out = page.out();
  appendSender(block, words, out);
  appendRecipients("To", item.to, words, out);
  appendRecipients("CC", joined(item.firstCopies.cc, item.furtherCopies.cc), words, out);
  appendRecipients("BC", joined(item.firstCopies.bc, item.furtherCopies.bc), words, out);
  appendDateField(block.date, out);
  endFields(out);
  // Each text part is read only when the one before it is on the page.
  size_t parts = item.texts.textPartCount();
  BodyHtml bodies(ItemType::EmailMessage);
  std::string storage;
  size_t part = 0;
  while (std::optional<std::span<char>> text = item.texts.nextLent(storage)) {
    if (parts >= 2) {
      page.out().append("<h2 class=\"part\">Text part ");
      appendNumber(static_cast<int64_t>(++part), page.out());
      page.out().append("</h2>\n");
    }
    bodies.append(*text, page.out(), &words);
    page.done();
  }
  endItemPage(settings, words, entry, page);
  return entry;
}

CatalogueEntry writeForumMessagePage(ForumMessageItem& item, const StoreHeader& header,
                                     const PageSettings& settings, PageWriter& page) {
  const MailBlock& block = item.block;
  // The message's own forum and section, where it names them.
  std::string_view forum = item.forumName.empty() ? header.forumName : item.forumName;
  std::string_view section =
      item.sectionName.empty() ? header.sectionName : item.sectionName;
  std::string crumbs;
  appendSectionCrumb(kRoot, forum, section, crumbs);
  CatalogueEntry entry = beginItemPage({ItemType::ForumMessage, block.subject,
                                        block.senderName, block.date, forum, section},
                                       std::move(crumbs), settings, page);
  SearchWords words;
  std::string& out = page.out();
  appendSender(block, words, out);
  appendRecipients("To", item.to, words, out);
  appendDateField(block.date, out);
  if ((item.flags & kPrivateFlag) != 0) {
    appendFieldStart("Private", out);
    out.append("yes</dd>\n");
  }
  endFields(out);
  BodyHtml(ItemType::ForumMessage).append(item.text, out, &words);
  endItemPage(settings, words, entry, page);
  return entry;
}

CatalogueEntry writeDisplayArticlePage(DisplayArticleItem& item,
                                       const StoreHeader& header,
                                       const PageSettings& settings, PageWriter& page) {
  std::string crumbs;
  appendIndexCrumb(kArticleAnchor, "Display articles", crumbs);
  CatalogueEntry entry = beginItemPage({ItemType::DisplayArticle,
                                        item.subject,
                                        {},
                                        item.updated,
                                        header.forumName,
                                        header.sectionName},
                                       std::move(crumbs), settings, page);
  SearchWords words;
  std::string& out = page.out();
  appendDateField(item.updated, out);
  endFields(out);
  std::span<char> text =
      item.lentText.empty() ? std::span<char>(item.text) : item.lentText;
  BodyHtml(ItemType::DisplayArticle).append(text, out, &words);
  endItemPage(settings, words, entry, page);
  return entry;
}

CatalogueEntry writeEnsStoryPage(EnsStoryItem& item, const StoreHeader& header,
                                 const PageSettings& settings, PageWriter& page) {
  std::string crumbs;
  appendIndexCrumb(kStoryAnchor, "ENS stories", crumbs);
  CatalogueEntry entry = beginItemPage({ItemType::EnsStory,
                                        item.subject,
                                        {},
                                        item.storyDate,
                                        header.forumName,
                                        header.sectionName},
                                       std::move(crumbs), settings, page);
  SearchWords words;
  std::string& out = page.out();
  appendDateField(item.storyDate, out);
  if (!item.firstString.empty() || !item.secondString.empty()) {
    appendFieldStart("Keywords", out);
    out.append("<ul class=\"keywords\">");
    for (const std::string* keyword : {&item.firstString, &item.secondString}) {
      if (keyword->empty()) continue;
      out.append("<li>");
      appendStoreText(*keyword, out);
      out.append("</li>");
      words.add(*keyword);
    }
    out.append("</ul></dd>\n");
  }
  endFields(out);
  BodyHtml(ItemType::EnsStory).append(item.text, out, &words);
  endItemPage(settings, words, entry, page);
  return entry;
}

}  // namespace kestron
