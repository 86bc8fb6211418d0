#include "output/appended_record.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "output/record_check.h"
#include "platform/host.h"

namespace kestron {
namespace {

// A scratch record goes to the file, and is read back for its check, in
// pieces of this size.
constexpr int64_t kPiece = 64 * 1024;
// The bytes before a record whose check value its note keeps: a later
// look at the note trusts it only while they are unchanged (a mail client
// that wrote the mailbox anew since has moved what stood there).
constexpr int64_t kBeforeWindow = 4096;

constexpr std::string_view kNoteWord = "kestron-append";

// The note's fields; nothing for a note that is not one of ours.
struct NoteFields {
  int64_t start = 0;
  int64_t recordStart = 0;
  int64_t end = 0;
  uint64_t check = 0;
  uint64_t before = 0;
};

std::optional<NoteFields> parseNote(const std::string& text) {
  NoteFields fields;
  char word[16] = {};
  if (std::sscanf(text.c_str(),
                  "%15s from %" SCNd64 " record %" SCNd64 " to %" SCNd64 " check %" SCNx64
                  " before %" SCNx64,
                  word, &fields.start, &fields.recordStart, &fields.end, &fields.check,
                  &fields.before) != 6 ||
      kNoteWord != word || fields.start < 0 || fields.recordStart < fields.start ||
      fields.end < fields.recordStart) {
    return std::nullopt;
  }
  return fields;
}

}  // namespace

std::string appendNote(int64_t start, int64_t recordStart, int64_t end, uint64_t check,
                       uint64_t before) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%s from %" PRId64 " record %" PRId64 " to %" PRId64 " check %016" PRIx64
                " before %016" PRIx64 "\n",
                std::string(kNoteWord).c_str(), start, recordStart, end, check, before);
  return text;
}

AppendedRecord::AppendedRecord(AppendedFile& file, std::string_view record,
                               int64_t window, JoinRule rule)
    : file_(file) {
  if (lock()) appendWhole(record, window, rule);
}

AppendedRecord::AppendedRecord(AppendedFile& file, ScratchFile& source, int64_t size,
                               uint64_t check)
    : file_(file), source_(&source), sourceSize_(size), check_(check) {}

AppendedRecord::~AppendedRecord() {
  if (state_ == State::Pending) takeBack();
  if (locked_) file_.unlock();
}

bool AppendedRecord::fail() {
  if (reason_.empty()) reason_ = file_.failureReason();
  if (reason_.empty()) reason_ = "Input/output error";
  if (locked_ && state_ != State::Pending) {
    file_.unlock();
    locked_ = false;
  }
  return false;
}

bool AppendedRecord::lock() {
  if (locked_) return true;
  if (!file_.lock()) {
    busy_ = file_.lockBusy();
    // A lock waited for in vain has no system's words: the caller tells.
    if (busy_) return false;
    return fail();
  }
  locked_ = true;
  return true;
}

void AppendedRecord::appendWhole(std::string_view record, int64_t window, JoinRule rule) {
  oldSize_ = file_.size();
  if (oldSize_ < 0) {
    fail();
    return;
  }
  int64_t tailLength = std::min(oldSize_, window);
  std::string tail(static_cast<size_t>(tailLength), '\0');
  if (tailLength > 0 &&
      file_.readAt(oldSize_ - tailLength, reinterpret_cast<uint8_t*>(tail.data()),
                   tailLength) != tailLength) {
    fail();
    return;
  }
  RecordJoin join = rule(tail, oldSize_);
  start_ = join.start >= 0 ? join.start : oldSize_;
  removed_ = tail.substr(static_cast<size_t>(start_ - (oldSize_ - tailLength)));
  if (start_ < oldSize_ && !file_.truncate(start_)) {
    fail();
    return;
  }
  int64_t recordStart = start_ + static_cast<int64_t>(join.lead.size());
  end_ = recordStart + (source_ ? sourceSize_ : static_cast<int64_t>(record.size()));
  if (source_) {
    // The note is on the disk before any byte of the record is written.
    std::optional<uint64_t> before =
        checkOf(std::max<int64_t>(start_ - kBeforeWindow, 0), start_);
    if (!before ||
        !file_.writeNote(appendNote(start_, recordStart, end_, check_, *before))) {
      fail();
      return;
    }
    noted_ = true;
  }
  state_ = State::Pending;
  bool written;
  if (source_) {
    written = (join.lead.empty() || file_.append(join.lead)) && copySource(recordStart);
  } else {
    std::string whole;
    whole.reserve(join.lead.size() + record.size());
    whole.append(join.lead).append(record);
    written = file_.append(whole);
  }
  complete_ = written;
  if (!written) {
    reason_ = source_ && !source_->failureReason().empty() ? source_->failureReason()
                                                           : file_.failureReason();
    if (!takeBack()) damaged_ = true;
    fail();
  }
}

bool AppendedRecord::copySource(int64_t recordStart) {
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
  for (int64_t done = 0; done < sourceSize_;) {
    int64_t want = std::min(kPiece, sourceSize_ - done);
    if (source_->readAt(done, piece.get(), want) != want) return false;
    if (!file_.append(std::string_view(reinterpret_cast<const char*>(piece.get()),
                                       static_cast<size_t>(want)))) {
      return false;
    }
    done += want;
  }
  // Every piece went to the end: the record ends where it was to.
  return file_.size() == recordStart + sourceSize_;
}

bool AppendedRecord::append(int64_t window, JoinRule rule) {
  if (!locked_ && !lock()) return false;
  if (source_ && !lookAtNote()) return fail();
  appendWhole({}, window, rule);
  return appended();
}

std::optional<uint64_t> AppendedRecord::checkOf(int64_t from, int64_t to) {
  RecordCheck made;
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
  for (int64_t at = from; at < to;) {
    int64_t want = std::min(kPiece, to - at);
    if (file_.readAt(at, piece.get(), want) != want) return std::nullopt;
    made.add(std::string_view(reinterpret_cast<const char*>(piece.get()),
                              static_cast<size_t>(want)));
    at += want;
  }
  return made.value();
}

// A note found under the lock was left by a program that ended while it
// appended: only a cut (or damaged) record at the very end, behind bytes
// that are still those it followed, is cut off.
bool AppendedRecord::lookAtNote() {
  std::string text;
  if (!file_.readNote(text)) return false;
  if (text.empty()) return true;
  std::optional<NoteFields> note = parseNote(text);
  int64_t size = file_.size();
  if (size < 0) return false;
  if (note && size > note->start) {
    earlier_.start = note->start;
    std::optional<uint64_t> before =
        checkOf(std::max<int64_t>(note->start - kBeforeWindow, 0), note->start);
    // Otherwise the file was written anew since: the note no longer holds.
    if (before == note->before) {
      // The lead is line ends only, and the record's own bytes are checked.
      bool whole = size >= note->end;
      int64_t leadLength = note->recordStart - note->start;
      if (whole && leadLength > 0) {
        std::string lead(static_cast<size_t>(leadLength), '\0');
        whole = file_.readAt(note->start, reinterpret_cast<uint8_t*>(lead.data()),
                             leadLength) == leadLength &&
                lead.find_first_not_of('\n') == std::string::npos;
      }
      if (whole) whole = checkOf(note->recordStart, note->end) == note->check;
      if (whole) {
        earlier_.found = EarlierAppend::Found::Whole;
      } else if (size <= note->end) {
        if (!file_.truncate(note->start)) return false;
        earlier_.found = EarlierAppend::Found::CutOff;
        earlier_.cut = size - note->start;
      } else {
        earlier_.found = EarlierAppend::Found::Kept;
      }
    }
  }
  // What the note said is done, or was not to be acted on.
  return file_.removeNote();
}

void AppendedRecord::dropNote() {
  // A note that cannot be removed stays: a later look finds its record
  // whole, or nothing of it.
  if (noted_) file_.removeNote();
  noted_ = false;
}

void AppendedRecord::keep() {
  if (state_ != State::Pending) return;
  state_ = State::Done;
  dropNote();
  file_.unlock();
  locked_ = false;
}

bool AppendedRecord::takeBack() {
  if (state_ != State::Pending) return true;
  state_ = State::Failed;
  // The file must end where the record ended (or, when it could not be
  // written whole, before that): anything behind it another program wrote,
  // and that is never cut.
  int64_t now = file_.size();
  bool ours = complete_ ? now == end_ : now >= 0 && now <= end_;
  othersBehind_ = now >= 0 && !ours;
  // Whatever part of the record was stored goes again, and what was cut
  // for it comes back.
  bool restored = ours && file_.truncate(start_) &&
                  (removed_.empty() || file_.append(removed_)) &&
                  file_.size() == oldSize_;
  if (!restored && !othersBehind_) {
    std::string why = file_.failureReason();
    if (!why.empty()) reason_ = why;
    if (reason_.empty()) reason_ = "Input/output error";
  }
  // A record that stays keeps its note: a later look finds it whole.
  if (restored) dropNote();
  noted_ = false;
  file_.unlock();
  locked_ = false;
  return restored;
}

}  // namespace kestron
