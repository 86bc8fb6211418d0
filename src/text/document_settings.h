// What a renderer of any output (a text document, mail) takes from the
// run's options: the text and tab widths of the bodies, /D for dates in
// the header lines, for threads /T for the tree drawing and /TO for the
// messages in tree order, and /R, under which the output tells where its
// item was damaged. Here, below the renderers, which stand side by side
// and share it.
#ifndef KESTRON_TEXT_DOCUMENT_SETTINGS_H_
#define KESTRON_TEXT_DOCUMENT_SETTINGS_H_

#include <cstdint>

namespace kestron {

struct DocumentSettings {
  int16_t textWidth = 65;
  int16_t tabWidth = 5;
  bool showDates = false;
  bool showTree = false;
  bool treeOrder = false;
  bool recover = false;
};

}  // namespace kestron

#endif  // KESTRON_TEXT_DOCUMENT_SETTINGS_H_
