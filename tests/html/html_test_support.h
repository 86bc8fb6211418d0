// Pages rendered from store files the store builder lays out, decoded by
// the store layer as a run decodes them.
#ifndef KESTRON_TESTS_HTML_HTML_TEST_SUPPORT_H_
#define KESTRON_TESTS_HTML_HTML_TEST_SUPPORT_H_

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "html/archive_catalogue.h"
#include "html/item_pages.h"
#include "html/page_writer.h"
#include "html/thread_page.h"
#include "output/string_sink.h"
#include "platform/memory_host.h"
#include "store/single_items.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/thread_item.h"
#include "store/thread_table.h"
#include "store_builder.h"

namespace kestron::testing {

struct RenderedPage {
  std::string html;
  CatalogueEntry entry;
};

// The page of the one item a store file holds.
inline RenderedPage renderPage(const std::string& bytes, PageSettings settings = {}) {
  MemoryHost host;
  host.addFile("IN.DAT", bytes);
  std::unique_ptr<InputFile> file = host.openInput("IN.DAT");
  StoreReader reader(*file);
  std::optional<StoreHeader> header = readStoreHeader(reader, file->size());
  RenderedPage rendered;
  if (!header) return rendered;
  StringSink sink(rendered.html);
  PageWriter page(sink);
  switch (header->itemType) {
    case ItemType::ForumThread: {
      ThreadItem thread(reader, *header,
                        buildThreadTable(reader, file->size(), false).table);
      rendered.entry = writeThreadPage(thread, settings, page);
      break;
    }
    case ItemType::EmailMessage: {
      EmailItem item = readEmail(reader);
      rendered.entry = writeEmailPage(item, *header, settings, page);
      break;
    }
    case ItemType::ForumMessage: {
      ForumMessageItem item = readForumMessage(reader);
      rendered.entry = writeForumMessagePage(item, *header, settings, page);
      break;
    }
    case ItemType::DisplayArticle: {
      DisplayArticleItem item = readDisplayArticle(reader, *header);
      rendered.entry = writeDisplayArticlePage(item, *header, settings, page);
      break;
    }
    case ItemType::EnsStory: {
      EnsStoryItem item = readEnsStory(reader, *header);
      rendered.entry = writeEnsStoryPage(item, *header, settings, page);
      break;
    }
  }
  page.flush();
  return rendered;
}

// The number of times `part` stands in `text`.
inline size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_HTML_HTML_TEST_SUPPORT_H_
