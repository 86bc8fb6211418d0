#include "document_check.h"

#include <cstdint>
#include <unordered_map>

namespace kestron::damage {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The markup codes of a body resolved as the converter resolves them in a
// body of one chunk: "@@" gives "@", "@l" goes, and "@b" goes before a
// control byte or when at most one byte follows it.
std::string resolveCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '@' && i + 1 < text.size()) {
      char code = text[i + 1];
      if (code == '@') {
        out += '@';
        i += 2;
        continue;
      }
      if (code == 'l' || (code == 'b' && (i + 3 >= text.size() ||
                                          static_cast<uint8_t>(text[i + 2]) < 32))) {
        i += 2;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::vector<std::string_view> splitLines(std::string_view document) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < document.size()) {
    size_t end = document.find('\n', start);
    if (end == std::string_view::npos) end = document.size();
    std::string_view line = document.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

bool readNumber(std::string_view line, size_t& at, int64_t& value, bool allowSign) {
  bool negative = false;
  if (allowSign && at < line.size() && line[at] == '-') {
    negative = true;
    ++at;
  }
  size_t start = at;
  value = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 12) {
    value = value * 10 + (line[at] - '0');
    ++at;
  }
  if (negative) value = -value;
  return at > start;
}

bool take(std::string_view line, size_t& at, std::string_view text) {
  if (line.substr(at, text.size()) != text) return false;
  at += text.size();
  return true;
}

// Digits, separator, digits, separator, digits.
bool takeTriple(std::string_view line, size_t& at, char separator, std::string& out) {
  size_t start = at;
  for (int part = 0; part < 3; ++part) {
    if (part > 0 && !take(line, at, std::string_view(&separator, 1))) return false;
    int64_t ignored;
    if (!readNumber(line, at, ignored, false)) return false;
  }
  out = std::string(line.substr(start, at - start));
  return true;
}

std::string twoDigits(int value) {
  std::string digits = std::to_string(value);
  if (value < 10) digits.insert(digits.begin(), '0');
  return digits;
}

std::string dateText(const Stamp& s) {
  return twoDigits(s[4]) + "/" + twoDigits(s[3]) + "/" + twoDigits(s[5] + 70);
}

std::string timeText(const Stamp& s) {
  return twoDigits(s[2]) + ":" + twoDigits(s[1]) + ":" + twoDigits(s[0]);
}

std::string fromLine(const ThreadMessageTruth& m) {
  return "From: " + m.fromName + ", " + m.fromAddress;
}

std::string toLine(const ThreadMessageTruth& m) {
  return "To:   " + m.toName + (m.toAddress.empty() ? "" : ", " + m.toAddress);
}

bool headerMatches(const ThreadMessageTruth& m, const HeaderLine& h,
                   std::string_view from, std::string_view to) {
  if (h.number != m.number || h.isPrivate != ((m.flags & 4) != 0)) return false;
  if (h.hasParent != (m.parent != 0) || (h.hasParent && h.parent != m.parent))
    return false;
  if (h.hasDate && (h.date != dateText(m.posted) || h.time != timeText(m.posted))) {
    return false;
  }
  return from == fromLine(m) && to == toLine(m);
}

struct Section {
  size_t headerLine = 0;
  size_t toAt = 0;       // the To line, or the From line when none follows
  size_t textBegin = 0;  // byte offsets of the text in the document
  size_t textEnd = 0;
  int owner = -1;
  bool genuine = false;  // the header is the owner's own
};

}  // namespace

ThreadOutcome& ThreadOutcome::operator+=(const ThreadOutcome& o) {
  messages += o.messages;
  untouched += o.untouched;
  appearing += o.appearing;
  rescued += o.rescued;
  ownHeaderOtherText += o.ownHeaderOtherText;
  untouchedBehind += o.untouchedBehind;
  rescuedBehind += o.rescuedBehind;
  misattributedUntouched += o.misattributedUntouched;
  misattributed += o.misattributed;
  madeUp += o.madeUp;
  repeated += o.repeated;
  sections += o.sections;
  return *this;
}

MailOutcome& MailOutcome::operator+=(const MailOutcome& o) {
  parts += o.parts;
  untouched += o.untouched;
  intact += o.intact;
  shifted += o.shifted;
  missing += o.missing;
  untouchedBehind += o.untouchedBehind;
  intactBehind += o.intactBehind;
  return *this;
}

std::optional<HeaderLine> parseHeaderLine(std::string_view line) {
  HeaderLine h;
  size_t at = 0;
  if (!take(line, at, "#") || !readNumber(line, at, h.number, true)) return std::nullopt;
  h.isPrivate = take(line, at, " [P]");
  if (take(line, at, "   Reply to #")) {
    if (!readNumber(line, at, h.parent, true)) return std::nullopt;
    h.hasParent = true;
  }
  size_t replies = at;
  int64_t count;
  if (take(line, replies, "   ") && readNumber(line, replies, count, false) &&
      take(line, replies, " ") &&
      (take(line, replies, "Replies") || take(line, replies, "Reply"))) {
    at = replies;
  }
  if (take(line, at, "   ")) {
    if (!takeTriple(line, at, '/', h.date) || !take(line, at, "   ") ||
        !takeTriple(line, at, ':', h.time)) {
      return std::nullopt;
    }
    h.hasDate = true;
  }
  if (at != line.size()) return std::nullopt;
  return h;
}

std::string comparableText(std::string_view text, bool resolve) {
  std::string resolved = resolve ? resolveCodes(text) : std::string(text);
  std::string out;
  out.reserve(resolved.size());
  for (char c : resolved) {
    if (c != '\0' && !isSpace(c)) out += c;
  }
  return out;
}

bool consoleNames(std::string_view console, std::string_view fileName) {
  for (std::string_view line : splitLines(console)) {
    if (line.starts_with("**ERROR**") && line.find(fileName) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool isDamageNote(std::string_view line) {
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
  std::string_view note = line.substr(1, line.size() - 2);
  size_t at = 0;
  int64_t number = 0;
  if (take(note, at, "text ends at byte ")) {
    return readNumber(note, at, number, false) &&
           note.substr(at) == ", short of its stated length";
  }
  if (!readNumber(note, at, number, false)) return false;
  if (take(note, at, " byte missing: ") || take(note, at, " bytes missing: ")) {
    return note.substr(at) == "the file ends inside this text";
  }
  if (!take(note, at, " damaged byte skipped ") &&
      !take(note, at, " damaged bytes skipped ")) {
    return false;
  }
  if (take(note, at, "in ")) {
    if (!readNumber(note, at, number, false) || !take(note, at, " places from byte ")) {
      return false;
    }
  } else if (!take(note, at, "at byte ")) {
    return false;
  }
  return readNumber(note, at, number, false) && at == note.size();
}

namespace {

std::string withoutDamageNotes(std::string_view document) {
  std::string out;
  out.reserve(document.size());
  size_t start = 0;
  while (start < document.size()) {
    size_t end = document.find('\n', start);
    end = end == std::string_view::npos ? document.size() : end + 1;
    std::string_view line = document.substr(start, end - start);
    std::string_view bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) {
      bare.remove_suffix(1);
    }
    if (!isDamageNote(bare)) out.append(line);
    start = end;
  }
  return out;
}

}  // namespace

ThreadOutcome checkThreadDocument(const std::vector<ThreadMessageTruth>& messages,
                                  const std::vector<bool>& touched,
                                  const std::vector<bool>& behindDamage,
                                  std::string_view recovered) {
  // The notes of a recovered document say where damage was; they belong
  // to no message.
  const std::string cleaned = withoutDamageNotes(recovered);
  std::string_view document = cleaned;
  std::unordered_map<int64_t, int> byNumber;
  std::unordered_map<std::string, int> byMarker;
  for (size_t i = 0; i < messages.size(); ++i) {
    byNumber[messages[i].number] = static_cast<int>(i);
    byMarker[messages[i].marker] = static_cast<int>(i);
  }

  // Line starts as byte offsets, so that markers found in the bytes can be
  // placed in their sections.
  std::vector<std::string_view> lines = splitLines(document);
  std::vector<size_t> lineStart;
  lineStart.reserve(lines.size() + 1);
  for (std::string_view line : lines) {
    lineStart.push_back(static_cast<size_t>(line.data() - document.data()));
  }
  lineStart.push_back(document.size());

  // The markers, in the order they stand.
  struct Found {
    size_t at;
    int message;
  };
  std::vector<Found> found;
  for (size_t at = document.find('q'); at != std::string_view::npos;
       at = document.find('q', at + 1)) {
    size_t end = markerEnd(document, at, 'q', 'x', 4);
    if (end == 0) continue;
    auto it = byMarker.find(std::string(document.substr(at, end - at)));
    if (it != byMarker.end()) found.push_back({at, it->second});
  }

  // A name or address of a damaged record may hold line ends, so the To
  // line is the first one that starts like it behind the From line.
  std::vector<Section> sections;
  std::vector<HeaderLine> headers;
  auto headerAt = [&](size_t i) -> std::optional<HeaderLine> {
    if (i + 1 >= lines.size() || lines[i].empty() || lines[i][0] != '#') return {};
    if (!lines[i + 1].starts_with("From: ")) return {};
    return parseHeaderLine(lines[i]);
  };
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    std::optional<HeaderLine> header = headerAt(i);
    if (!header) continue;
    if (!sections.empty()) sections.back().textEnd = lineStart[i];
    Section s;
    s.headerLine = i;
    s.toAt = i + 1;
    for (size_t t = i + 2; t < lines.size() && t < i + 1100 && !headerAt(t); ++t) {
      if (lines[t].starts_with("To:   ")) {
        s.toAt = t;
        break;
      }
    }
    s.textBegin = lineStart[std::min(s.toAt + 1, lines.size())];
    s.textEnd = document.size();
    sections.push_back(s);
    headers.push_back(*header);
    i = s.toAt;
  }

  ThreadOutcome out;
  out.messages = static_cast<int>(messages.size());
  out.sections = static_cast<int>(sections.size());
  size_t nextFound = 0;
  std::vector<int> sectionOf(found.size(), -1);
  for (size_t s = 0; s < sections.size(); ++s) {
    Section& section = sections[s];
    const HeaderLine& h = headers[s];
    std::string_view from = lines[section.headerLine + 1];
    std::string_view to = lines[section.toAt];
    while (nextFound < found.size() && found[nextFound].at < section.textBegin)
      ++nextFound;
    int firstMarker = -1;
    for (size_t f = nextFound; f < found.size() && found[f].at < section.textEnd; ++f) {
      sectionOf[f] = static_cast<int>(s);
      if (firstMarker < 0) firstMarker = found[f].message;
    }
    auto number = byNumber.find(h.number);
    if (number != byNumber.end()) {
      const ThreadMessageTruth& m = messages[static_cast<size_t>(number->second)];
      if (headerMatches(m, h, from, to)) {
        section.owner = number->second;
        section.genuine = true;
        continue;
      }
      if (touched[static_cast<size_t>(number->second)]) {
        section.owner = number->second;
        continue;
      }
    }
    if (firstMarker >= 0 && touched[static_cast<size_t>(firstMarker)] &&
        from == fromLine(messages[static_cast<size_t>(firstMarker)])) {
      section.owner = firstMarker;
      continue;
    }
    ++out.madeUp;
  }

  std::vector<int> sectionCount(messages.size(), 0);
  std::vector<bool> rescued(messages.size(), false);
  std::vector<bool> ownHeader(messages.size(), false);
  for (const Section& section : sections) {
    if (section.owner < 0) continue;
    size_t m = static_cast<size_t>(section.owner);
    ++sectionCount[m];
    if (!section.genuine) continue;
    ownHeader[m] = true;
    std::string_view text =
        document.substr(section.textBegin, section.textEnd - section.textBegin);
    if (comparableText(text, false) == comparableText(messages[m].text, true)) {
      rescued[m] = true;
    }
  }
  std::vector<bool> appears(messages.size(), false);
  std::vector<bool> misplaced(messages.size(), false);
  for (size_t f = 0; f < found.size(); ++f) {
    size_t m = static_cast<size_t>(found[f].message);
    appears[m] = true;
    if (sectionOf[f] >= 0 &&
        sections[static_cast<size_t>(sectionOf[f])].owner != found[f].message) {
      misplaced[m] = true;
    }
  }

  for (size_t m = 0; m < messages.size(); ++m) {
    if (sectionCount[m] > 1) ++out.repeated;
    if (misplaced[m]) ++out.misattributed;
    if (touched[m]) continue;
    ++out.untouched;
    if (appears[m]) ++out.appearing;
    if (rescued[m]) ++out.rescued;
    if (ownHeader[m] && !rescued[m]) ++out.ownHeaderOtherText;
    if (misplaced[m]) ++out.misattributedUntouched;
    if (behindDamage[m]) {
      ++out.untouchedBehind;
      if (rescued[m]) ++out.rescuedBehind;
    }
  }
  return out;
}

MailOutcome checkMailDocument(const std::vector<MailPartTruth>& parts,
                              const std::vector<bool>& touched,
                              const std::vector<bool>& behindDamage,
                              std::string_view recovered) {
  const std::string document = withoutDamageNotes(recovered);
  std::string clean;
  clean.reserve(document.size());
  for (char c : document) {
    if (c != '\0') clean += c;
  }
  std::vector<std::string_view> tokens = words(clean);
  std::unordered_map<std::string_view, size_t> firstToken;
  for (size_t i = tokens.size(); i-- > 0;) firstToken[tokens[i]] = i;

  MailOutcome out;
  for (size_t p = 0; p < parts.size(); ++p) {
    const MailPartTruth& part = parts[p];
    if (!isTextPart(part.kind)) continue;
    ++out.parts;
    if (touched[p]) continue;
    ++out.untouched;
    if (behindDamage[p]) ++out.untouchedBehind;
    std::string expected = resolveCodes(part.text);
    std::vector<std::string_view> want = words(expected);
    bool intact = false;
    auto start = firstToken.find(part.startMarker);
    if (start != firstToken.end() && start->second + want.size() <= tokens.size()) {
      intact = true;
      for (size_t i = 0; i < want.size() && intact; ++i) {
        intact = tokens[start->second + i] == want[i];
      }
    }
    if (intact) {
      ++out.intact;
      if (behindDamage[p]) ++out.intactBehind;
    } else if (clean.find(part.startMarker) != std::string::npos ||
               clean.find(part.endMarker) != std::string::npos) {
      ++out.shifted;
    } else {
      ++out.missing;
    }
  }
  return out;
}

}  // namespace kestron::damage
