#include "html/page_frame.h"

#include "html/archive_layout.h"
#include "html/html_text.h"

namespace kestron {

void appendPageStart(const PageFrame& frame, std::string& out) {
  out.append(
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"");
  out.append(kContentSecurityPolicy);
  out.append(
      "\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<title>");
  out.append(frame.title);
  out.append("</title>\n<link rel=\"stylesheet\" href=\"");
  out.append(frame.root);
  out.append(kStyleSheetFile);
  out.append("\">\n");
  for (std::string_view script : frame.scripts) {
    out.append("<script src=\"");
    out.append(frame.root);
    out.append(script);
    out.append("\" defer></script>\n");
  }
  out.append("</head>\n<body class=\"");
  out.append(frame.kind);
  out.append("\">\n<header class=\"site\">\n<nav aria-label=\"Archive\"><a href=\"");
  out.append(frame.root);
  out.append(kIndexPageFile);
  out.append("\">Archive index</a> <a href=\"");
  out.append(frame.root);
  out.append(kSearchPageFile);
  out.append("\">Search</a>");
  out.append(frame.crumbs);
  out.append("</nav>\n</header>\n<main>\n");
}

void appendPageEnd(std::string_view inputName, std::string& out) {
  out.append("</main>\n<footer class=\"site\">\n<p>");
  if (!inputName.empty()) {
    out.append("Converted from <span class=\"input\">");
    appendStoreText(inputName, out);
    out.append("</span> by KESTRON.");
  } else {
    out.append("Made by KESTRON.");
  }
  out.append("</p>\n</footer>\n</body>\n</html>\n");
}

}  // namespace kestron
