// The damage benchmark: builds the damage corpus from a seed (forum threads
// and e-mails, each sound and damaged five ways), runs a kestron binary on
// every file with the default options and with each further option set
// given, reads back every document, and reports per option set and kind
// of damage: messages the damage did not touch, how many of them stand in
// the documents under their own header with their own text, texts under a
// header not their own, made-up messages, damaged files the run did not
// name (no "**ERROR**" line naming the file, or exit status 0), and for
// e-mails the parts untouched, intact and shifted or glued. It also counts
// the signs of an unsound record on the corpus's records (see
// record_signs.h). Every figure follows from the seed and the binary.
//
// Usage:
//   damage_bench [SETTINGS] WORK_DIR KESTRON ["OPTIONS"...]
//   damage_bench [SETTINGS] --signs        the signs table only, no runs
//   damage_bench [SETTINGS] --write DIR    writes the corpus's files
// SETTINGS: --seed N (29), --threads N (300), --emails N (200), --jobs N
// (4), --keep (leave the files and documents in WORK_DIR), --list (a line
// per file and option set: the damage, the run, the outcome), --sound-files
// DIR (store files counted as sound records too, e.g. samples), and
// --check-sound (exit status 1 unless every sound file converts in full:
// every message under its own header, every part intact, nothing made up
// or misattributed, no file named damaged, no trusted sign on a sound
// record), and --check-recovery (exit status 1 unless every damaged file
// whose layout the damage changed is named under every option set, and
// under each option set holding /R no message is made up, no text stands
// under a header not its own, and at least 99% of the thread messages the
// damage did not touch stand under their own header with their own text).
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "damage_corpus.h"
#include "document_check.h"
#include "record_signs.h"

namespace {

using namespace kestron::damage;

struct Settings {
  uint32_t seed = 29;
  CorpusSize size;
  int jobs = 4;
  bool keep = false;
  bool checkSound = false;
  bool checkRecovery = false;
  bool signsOnly = false;
  bool list = false;
  std::string writeDir;
  std::vector<std::string> soundDirs;
  std::string work;
  std::string kestron;
  std::vector<std::string> optionSets{""};
  int timeoutSeconds = 60;
};

// ---- Running the converter -------------------------------------------

struct RunResult {
  int status = 0;
  bool crashed = false;  // ended by a signal, or stopped after the timeout
  std::string console;
};

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// Runs the binary in `directory` with `args`, standard output and error
// caught together, standard input empty.
RunResult run(const std::string& binary, const std::string& directory,
              const std::vector<std::string>& args, int timeoutSeconds) {
  RunResult result;
  std::vector<std::string> words{binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    result.crashed = true;
    return result;
  }
  int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    dup2(empty, 0);
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  close(empty);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  char buffer[65536];
  while (pid > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{pipeEnds[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready == 0) {
      kill(pid, SIGKILL);
      result.crashed = true;
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.console.append(buffer, static_cast<size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) {
    result.crashed = true;
    return result;
  }
  if (WIFSIGNALED(status)) result.crashed = true;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

// ---- Tallies -----------------------------------------------------------

constexpr int kReaches = 4;

struct FileStats {
  int files = 0;
  std::array<int, kReaches> byReach{};
  std::array<int, kReaches> unnamed{};  // no error line naming it, or exit status 0
  int named = 0;                        // an error line names it
  int failed = 0;                       // exit status other than 0
  int noDocument = 0;
  int crashed = 0;
  int silentFaults = 0;  // damaged, unnamed, and its document shows a fault

  FileStats& operator+=(const FileStats& o) {
    files += o.files;
    for (int r = 0; r < kReaches; ++r) {
      byReach[r] += o.byReach[r];
      unnamed[r] += o.unnamed[r];
    }
    named += o.named;
    failed += o.failed;
    noDocument += o.noDocument;
    crashed += o.crashed;
    silentFaults += o.silentFaults;
    return *this;
  }
};

struct RunTally {
  FileStats files;
  ThreadOutcome thread;
  MailOutcome mail;
  RunTally& operator+=(const RunTally& o) {
    files += o.files;
    thread += o.thread;
    mail += o.mail;
    return *this;
  }
};

struct SignCounts {
  uint64_t n = 0;
  std::array<uint64_t, 32> fired{};
  uint64_t anyFormat = 0;
  uint64_t anyMeaning = 0;  // a sign trusted by the format or the field's meaning
  void add(uint32_t signs) {
    ++n;
    for (int b = 0; b < 32; ++b) fired[static_cast<size_t>(b)] += (signs >> b) & 1u;
    if (signs & trustedThreadSigns(Trust::kFormat)) ++anyFormat;
    if (signs & trustedThreadSigns(Trust::kMeaning)) ++anyMeaning;
  }
  void addMail(uint32_t signs) {
    ++n;
    for (int b = 0; b < 32; ++b) fired[static_cast<size_t>(b)] += (signs >> b) & 1u;
    if (signs & trustedMailSigns(Trust::kFormat)) ++anyFormat;
    if (signs & trustedMailSigns(Trust::kMeaning)) ++anyMeaning;
  }
  SignCounts& operator+=(const SignCounts& o) {
    n += o.n;
    for (size_t b = 0; b < 32; ++b) fired[b] += o.fired[b];
    anyFormat += o.anyFormat;
    anyMeaning += o.anyMeaning;
    return *this;
  }
};

// Per damage reach of a file: how many files, and in how many the plain
// scan meets a sign trusted by the format, or by the format or meaning.
struct FileSigns {
  std::array<uint64_t, kReaches> files{};
  std::array<uint64_t, kReaches> format{};
  std::array<uint64_t, kReaches> meaning{};
  FileSigns& operator+=(const FileSigns& o) {
    for (int r = 0; r < kReaches; ++r) {
      files[r] += o.files[r];
      format[r] += o.format[r];
      meaning[r] += o.meaning[r];
    }
    return *this;
  }
};

struct SignTally {
  SignCounts sound;            // untouched records where they stand
  SignCounts touchedLayout;    // touched records at their start, a length or count hit
  SignCounts touchedContents;  // touched records at their start, contents only
  SignCounts astray;           // where the plain scan read a record that is none
  SignCounts anywhere;         // every other position of the records' bytes
  uint64_t passFormat = 0;     // of `anywhere`: no format sign
  uint64_t passMeaning = 0;    // no format or meaning sign
  uint64_t passConfirmed = 0;  // and the record it states is followed by one, or the end
  std::array<FileSigns, kDamageKinds> threadFiles;
  std::array<FileSigns, kDamageKinds> mailFiles;
  std::array<SignCounts, kReaches> mail;  // e-mail files by reach
  SignTally& operator+=(const SignTally& o) {
    sound += o.sound;
    touchedLayout += o.touchedLayout;
    touchedContents += o.touchedContents;
    astray += o.astray;
    anywhere += o.anywhere;
    passFormat += o.passFormat;
    passMeaning += o.passMeaning;
    passConfirmed += o.passConfirmed;
    for (int k = 0; k < kDamageKinds; ++k) {
      threadFiles[static_cast<size_t>(k)] += o.threadFiles[static_cast<size_t>(k)];
      mailFiles[static_cast<size_t>(k)] += o.mailFiles[static_cast<size_t>(k)];
    }
    for (int r = 0; r < kReaches; ++r)
      mail[static_cast<size_t>(r)] += o.mail[static_cast<size_t>(r)];
    return *this;
  }
};

// ---- Counting the signs ------------------------------------------------

bool signatureIntact(const DamagedItem& file) {
  return file.bytes.size() > 9 && file.bytes.compare(0, 3, "VIS") == 0 &&
         file.bytes[9] == file.sound->bytes[9];
}

void countThreadSigns(const DamagedItem& file, SignTally& tally) {
  const SoundItem& item = *file.sound;
  const Bytes bytes{file.bytes};
  const Damage& damage = file.damage;
  // Record starts in the damaged file, and whether each is sound.
  std::vector<size_t> starts;
  std::vector<bool> soundStart;
  for (size_t m = 0; m < item.messages.size(); ++m) {
    Span record = item.messages[m].record;
    if (damage.kind == DamageKind::kBytesCutOut && record.begin >= damage.at &&
        record.begin < damage.at + damage.length) {
      continue;  // its first bytes are gone
    }
    if (damage.kind == DamageKind::kCutShort && record.begin >= damage.at) continue;
    size_t at = damagedOffset(damage, record.begin);
    starts.push_back(at);
    soundStart.push_back(!file.touched[m]);
    uint32_t signs = threadRecordSigns(bytes, at);
    if (!file.touched[m]) {
      tally.sound.add(signs);
      continue;
    }
    bool layout =
        damage.kind == DamageKind::kBytesCutOut || damage.kind == DamageKind::kCutShort;
    for (Span s : item.structural) {
      if (layout) break;
      if (s.begin < record.begin || s.end > record.end) continue;
      for (size_t i = s.begin; i < s.end && !layout; ++i) {
        layout = file.bytes[i] != item.bytes[i];
      }
    }
    (layout ? tally.touchedLayout : tally.touchedContents).add(signs);
  }
  std::vector<bool> isStart(file.bytes.size() + 1, false);
  for (size_t at : starts) {
    if (at < isStart.size()) isStart[at] = true;
  }

  PlainScan scan = plainScan(bytes);
  bool metFormat =
      scan.preambleNegative || scan.preamblePastEnd || !signatureIntact(file);
  bool metMeaning = metFormat;
  for (size_t at : scan.positions) {
    uint32_t signs = threadRecordSigns(bytes, at);
    if (!isStart[at]) tally.astray.add(signs);
    metFormat = metFormat || (signs & trustedThreadSigns(Trust::kFormat)) != 0;
    metMeaning = metMeaning || (signs & trustedThreadSigns(Trust::kMeaning)) != 0;
  }
  FileSigns& files = tally.threadFiles[static_cast<size_t>(damage.kind)];
  size_t reach = static_cast<size_t>(file.reach);
  ++files.files[reach];
  files.format[reach] += metFormat;
  files.meaning[reach] += metMeaning;

  // Every other position of the records' bytes, as a recovery searching
  // for the next sound record meets them. The name bytes are not looked
  // at here: that sign is counted on records only.
  const uint32_t format = trustedThreadSigns(Trust::kFormat);
  const uint32_t meaning = trustedThreadSigns(Trust::kMeaning);
  size_t from = walkHeader(bytes).end;
  for (size_t at = from; at + 2 <= file.bytes.size(); ++at) {
    if (isStart[at]) continue;
    uint32_t signs = threadRecordSigns(bytes, at) & ~(1u << kControlInName);
    tally.anywhere.add(signs);
    if (signs & format) continue;
    ++tally.passFormat;
    if (signs & meaning) continue;
    ++tally.passMeaning;
    size_t next = at + statedRecordLength(bytes, at);
    if (next == file.bytes.size() || (next + 2 <= file.bytes.size() &&
                                      (threadRecordSigns(bytes, next) & meaning) == 0)) {
      ++tally.passConfirmed;
    }
  }
}

void countMailSigns(const DamagedItem& file, SignTally& tally) {
  uint32_t signs = mailSigns(Bytes{file.bytes});
  size_t reach = static_cast<size_t>(file.reach);
  tally.mail[reach].addMail(signs);
  FileSigns& files = tally.mailFiles[static_cast<size_t>(file.damage.kind)];
  bool rejected = !signatureIntact(file);
  ++files.files[reach];
  files.format[reach] += rejected || (signs & trustedMailSigns(Trust::kFormat)) != 0;
  files.meaning[reach] += rejected || (signs & trustedMailSigns(Trust::kMeaning)) != 0;
}

// Store files from elsewhere (the samples, the speed corpus), all sound.
void countSoundFiles(const std::string& directory, SignTally& tally, int& files) {
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    std::fprintf(stderr, "damage_bench: cannot read %s\n", directory.c_str());
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DAT") == 0) {
      names.push_back(name);
    }
  }
  closedir(dir);
  for (const std::string& name : names) {
    std::string bytes;
    if (!readFile(directory + "/" + name, bytes) || bytes.size() < 10) continue;
    Bytes file{bytes};
    if (bytes[9] == 3) {
      ++files;
      for (size_t at : plainScan(file).positions)
        tally.sound.add(threadRecordSigns(file, at));
    } else if (bytes[9] == 1) {
      ++files;
      tally.mail[static_cast<size_t>(DamageReach::kNone)].addMail(mailSigns(file));
    }
  }
}

// ---- One item ------------------------------------------------------------

struct ItemResult {
  // [variant][option set]
  std::vector<std::vector<RunTally>> runs;
  SignTally signs;
  bool failed = false;
  std::string listing;  // --list: a line per file and option set
};

std::string describe(const Damage& d) {
  std::string text = damageName(d.kind);
  switch (d.kind) {
    case DamageKind::kSound:
      break;
    case DamageKind::kByteFlipped:
    case DamageKind::kFourBytesFlipped:
      text += " at";
      for (size_t at : d.flipped) {
        text += ' ';
        text += std::to_string(at);
      }
      break;
    case DamageKind::kSectorZeroed:
    case DamageKind::kBytesCutOut:
      text += " at ";
      text += std::to_string(d.at);
      text += " (";
      text += std::to_string(d.length);
      text += " bytes)";
      break;
    case DamageKind::kCutShort:
      text += " to ";
      text += std::to_string(d.at);
      text += " bytes";
      break;
  }
  return text;
}

std::string listLine(const DamagedItem& file, size_t set, const RunTally& t,
                     const RunResult& ran, bool named) {
  char line[512];
  if (file.sound->kind == ItemKind::kThread) {
    const ThreadOutcome& o = t.thread;
    std::snprintf(line, sizeof line,
                  "%s set%zu: %s, %s; exit %d%s; untouched %d, rescued %d, other %d, "
                  "misattributed %d (of all %d), made up %d\n",
                  file.fileName.c_str(), set, describe(file.damage).c_str(),
                  reachName(file.reach), ran.status, named ? ", named" : "", o.untouched,
                  o.rescued, o.ownHeaderOtherText, o.misattributedUntouched,
                  o.misattributed, o.madeUp);
  } else {
    const MailOutcome& o = t.mail;
    std::snprintf(line, sizeof line,
                  "%s set%zu: %s, %s; exit %d%s; parts untouched %d, intact %d, shifted "
                  "%d, missing %d\n",
                  file.fileName.c_str(), set, describe(file.damage).c_str(),
                  reachName(file.reach), ran.status, named ? ", named" : "", o.untouched,
                  o.intact, o.shifted, o.missing);
  }
  return line;
}

std::string documentName(const std::string& fileName) {
  return fileName.substr(0, fileName.size() - 4) + ".TXT";
}

ItemResult convertItem(const Settings& settings, int serial) {
  ItemResult result;
  SoundItem item = buildItem(settings.seed, settings.size, serial);
  std::vector<DamagedItem> variants = itemVariants(item, settings.seed);
  result.runs.assign(variants.size(), std::vector<RunTally>(settings.optionSets.size()));
  for (size_t v = 0; v < variants.size(); ++v) {
    const DamagedItem& file = variants[v];
    if (item.kind == ItemKind::kThread) {
      countThreadSigns(file, result.signs);
    } else {
      countMailSigns(file, result.signs);
    }
    if (settings.signsOnly) continue;
    for (size_t s = 0; s < settings.optionSets.size(); ++s) {
      std::string directory = settings.work + "/set" + std::to_string(s);
      std::string input = directory + "/" + file.fileName;
      std::string output = directory + "/" + documentName(file.fileName);
      if (!writeFile(input, file.bytes)) {
        std::fprintf(stderr, "damage_bench: cannot write %s\n", input.c_str());
        result.failed = true;
        return result;
      }
      std::remove(output.c_str());
      std::vector<std::string> args{file.fileName};
      for (const std::string& w : splitWords(settings.optionSets[s])) args.push_back(w);
      RunResult ran = run(settings.kestron, directory, args, settings.timeoutSeconds);
      std::string document;
      bool haveDocument = readFile(output, document);
      if (!settings.keep) {
        std::remove(input.c_str());
        std::remove(output.c_str());
      }

      RunTally& tally = result.runs[v][s];
      FileStats& stats = tally.files;
      bool named = consoleNames(ran.console, file.fileName);
      size_t reach = static_cast<size_t>(file.reach);
      stats.files = 1;
      stats.byReach[reach] = 1;
      stats.unnamed[reach] = !(named && ran.status != 0);
      stats.named = named;
      stats.failed = ran.status != 0;
      stats.noDocument = !haveDocument;
      stats.crashed = ran.crashed;
      bool faulty;
      if (item.kind == ItemKind::kThread) {
        tally.thread =
            checkThreadDocument(item.messages, file.touched, file.behindDamage, document);
        faulty = tally.thread.madeUp > 0 || tally.thread.misattributed > 0 ||
                 tally.thread.ownHeaderOtherText > 0;
      } else {
        tally.mail =
            checkMailDocument(item.parts, file.touched, file.behindDamage, document);
        faulty = tally.mail.shifted > 0;
      }
      stats.silentFaults =
          file.damage.kind != DamageKind::kSound && faulty && !(named && ran.status != 0);
      if (settings.list) result.listing += listLine(file, s, tally, ran, named);
    }
  }
  return result;
}

// ---- The report ----------------------------------------------------------

std::string number(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string percent(uint64_t part, uint64_t whole) {
  if (whole == 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%",
                100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

void row(const std::vector<std::string>& cells, const std::vector<int>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    int width = widths[i];
    std::string cell = cells[i];
    int pad = width - static_cast<int>(cell.size());
    if (i == 0) {
      line += cell + std::string(static_cast<size_t>(std::max(pad, 0)), ' ');
    } else {
      line += "  " + std::string(static_cast<size_t>(std::max(pad, 0)), ' ') + cell;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::printf("%s\n", line.c_str());
}

std::string optionLabel(const std::string& set) {
  return set.empty() ? "default options" : "options " + set;
}

void printRuns(const Settings& settings,
               const std::vector<std::array<RunTally, kDamageKinds>>& threadRuns,
               const std::vector<std::array<RunTally, kDamageKinds>>& mailRuns) {
  for (size_t s = 0; s < settings.optionSets.size(); ++s) {
    std::printf("\n=== %s ===\n", optionLabel(settings.optionSets[s]).c_str());
    for (int itemKind = 0; itemKind < 2; ++itemKind) {
      const auto& runs = itemKind == 0 ? threadRuns[s] : mailRuns[s];
      std::printf("\n%s: files\n", itemKind == 0 ? "Forum threads" : "E-mail messages");
      std::vector<int> w{19, 6, 6, 8, 8, 6, 5, 5, 6, 6, 7, 8};
      row({"", "files", "layout", "unnamed", "contents", "named", "clean", "named",
           "exit>0", "no doc", "crashed", "silent"},
          w);
      RunTally all;
      for (int k = 0; k < kDamageKinds; ++k) {
        const FileStats& f = runs[static_cast<size_t>(k)].files;
        auto reach = [&](DamageReach r) { return static_cast<size_t>(r); };
        row({damageName(static_cast<DamageKind>(k)),
             number(static_cast<uint64_t>(f.files)),
             number(static_cast<uint64_t>(f.byReach[reach(DamageReach::kLayout)])),
             number(static_cast<uint64_t>(f.unnamed[reach(DamageReach::kLayout)])),
             number(static_cast<uint64_t>(f.byReach[reach(DamageReach::kContents)])),
             number(static_cast<uint64_t>(f.byReach[reach(DamageReach::kContents)] -
                                          f.unnamed[reach(DamageReach::kContents)])),
             number(static_cast<uint64_t>(f.byReach[reach(DamageReach::kCleanCut)])),
             number(static_cast<uint64_t>(f.byReach[reach(DamageReach::kCleanCut)] -
                                          f.unnamed[reach(DamageReach::kCleanCut)])),
             number(static_cast<uint64_t>(f.failed)),
             number(static_cast<uint64_t>(f.noDocument)),
             number(static_cast<uint64_t>(f.crashed)),
             number(static_cast<uint64_t>(f.silentFaults))},
            w);
        if (k > 0) all += runs[static_cast<size_t>(k)];
      }
      const FileStats& f = all.files;
      row({"all damaged", number(static_cast<uint64_t>(f.files)),
           number(static_cast<uint64_t>(f.byReach[3])),
           number(static_cast<uint64_t>(f.unnamed[3])),
           number(static_cast<uint64_t>(f.byReach[1])),
           number(static_cast<uint64_t>(f.byReach[1] - f.unnamed[1])),
           number(static_cast<uint64_t>(f.byReach[2])),
           number(static_cast<uint64_t>(f.byReach[2] - f.unnamed[2])),
           number(static_cast<uint64_t>(f.failed)),
           number(static_cast<uint64_t>(f.noDocument)),
           number(static_cast<uint64_t>(f.crashed)),
           number(static_cast<uint64_t>(f.silentFaults))},
          w);
      const FileStats& sound = runs[0].files;
      std::printf(
          "  (sound files named damaged or failing: %s of %s; the sound row's \"named\" "
          "columns are empty)\n",
          number(static_cast<uint64_t>(std::max(sound.named, sound.failed))).c_str(),
          number(static_cast<uint64_t>(sound.files)).c_str());

      if (itemKind == 0) {
        std::printf("\nForum threads: messages\n");
        std::vector<int> mw{19, 7, 9, 7, 15, 8, 10, 8, 7, 9, 15};
        row({"", "all", "untouched", "appear", "rescued", "other", "misattr.", "of all",
             "made up", "behind", "rescued"},
            mw);
        ThreadOutcome damaged;
        auto messageRow = [&](const char* name, const ThreadOutcome& t) {
          uint64_t u = static_cast<uint64_t>(t.untouched);
          row({name, number(static_cast<uint64_t>(t.messages)), number(u),
               percent(static_cast<uint64_t>(t.appearing), u),
               number(static_cast<uint64_t>(t.rescued)) + " " +
                   percent(static_cast<uint64_t>(t.rescued), u),
               number(static_cast<uint64_t>(t.ownHeaderOtherText)),
               number(static_cast<uint64_t>(t.misattributedUntouched)),
               number(static_cast<uint64_t>(t.misattributed)),
               number(static_cast<uint64_t>(t.madeUp)),
               number(static_cast<uint64_t>(t.untouchedBehind)),
               number(static_cast<uint64_t>(t.rescuedBehind)) + " " +
                   percent(static_cast<uint64_t>(t.rescuedBehind),
                           static_cast<uint64_t>(t.untouchedBehind))},
              mw);
        };
        for (int k = 0; k < kDamageKinds; ++k) {
          messageRow(damageName(static_cast<DamageKind>(k)),
                     runs[static_cast<size_t>(k)].thread);
          if (k > 0) damaged += runs[static_cast<size_t>(k)].thread;
        }
        messageRow("all damaged", damaged);
      } else {
        std::printf("\nE-mail messages: text parts\n");
        std::vector<int> pw{19, 7, 9, 14, 8, 8, 9, 14};
        row({"", "all", "untouched", "intact", "shifted", "missing", "behind", "intact"},
            pw);
        MailOutcome damaged;
        auto partRow = [&](const char* name, const MailOutcome& m) {
          uint64_t u = static_cast<uint64_t>(m.untouched);
          row({name, number(static_cast<uint64_t>(m.parts)), number(u),
               number(static_cast<uint64_t>(m.intact)) + " " +
                   percent(static_cast<uint64_t>(m.intact), u),
               number(static_cast<uint64_t>(m.shifted)),
               number(static_cast<uint64_t>(m.missing)),
               number(static_cast<uint64_t>(m.untouchedBehind)),
               number(static_cast<uint64_t>(m.intactBehind)) + " " +
                   percent(static_cast<uint64_t>(m.intactBehind),
                           static_cast<uint64_t>(m.untouchedBehind))},
              pw);
        };
        for (int k = 0; k < kDamageKinds; ++k) {
          partRow(damageName(static_cast<DamageKind>(k)),
                  runs[static_cast<size_t>(k)].mail);
          if (k > 0) damaged += runs[static_cast<size_t>(k)].mail;
        }
        partRow("all damaged", damaged);
      }
    }
  }
  std::printf(
      "\nFiles: layout = a length, count, signature or type changed, or bytes cut out "
      "or\n"
      "cut off inside a record; contents = only texts, names, numbers, dates or unused\n"
      "bytes changed; clean = cut at the end of a whole record. unnamed = no "
      "\"**ERROR**\"\n"
      "line naming the file, or exit status 0; silent = unnamed damaged files whose\n"
      "document shows a fault (made up, misattributed, other text, shifted parts).\n"
      "Messages: untouched = the damage changed none of its record's bytes; appear = "
      "its\n"
      "marker word stands somewhere; rescued = under its own header with exactly its\n"
      "text; other = under its own header with a text not its own; misattr. = untouched\n"
      "texts under a header not their own (of all: touched ones too); made up = headers\n"
      "that belong to no message; behind = untouched messages behind the first changed\n"
      "byte. Parts: intact = its words whole and in order; shifted = some of it there\n"
      "otherwise; missing = no marker of it anywhere.\n");
}

void printSigns(const SignTally& t, int soundFiles) {
  std::printf(
      "\n=== Signs of an unsound record ===\n\nThread records (counts of records "
      "showing each sign):\n");
  std::vector<int> w{22, 7, 10, 10, 10, 10, 12};
  row({"sign", "trust", "sound", "touched:", "touched:", "scan", "any other"}, w);
  row({"", "", "records", "layout", "contents", "astray", "position"}, w);
  row({"(records or positions)", "", number(t.sound.n), number(t.touchedLayout.n),
       number(t.touchedContents.n), number(t.astray.n), number(t.anywhere.n)},
      w);
  for (int s = 0; s < kThreadSignCount; ++s) {
    const SignInfo& info = threadSignInfo(s);
    size_t b = static_cast<size_t>(s);
    row({info.name, trustName(info.trust), number(t.sound.fired[b]),
         number(t.touchedLayout.fired[b]), number(t.touchedContents.fired[b]),
         number(t.astray.fired[b]),
         s == kControlInName ? "-" : number(t.anywhere.fired[b])},
        w);
  }
  row({"any format sign", "", number(t.sound.anyFormat),
       number(t.touchedLayout.anyFormat), number(t.touchedContents.anyFormat),
       number(t.astray.anyFormat), number(t.anywhere.anyFormat)},
      w);
  row({"any format/meaning", "", number(t.sound.anyMeaning),
       number(t.touchedLayout.anyMeaning), number(t.touchedContents.anyMeaning),
       number(t.astray.anyMeaning), number(t.anywhere.anyMeaning)},
      w);
  std::printf(
      "\nSearching for the next record: of %s positions that are no record start,\n"
      "%s show no format sign, %s no format or meaning sign, and %s of these state a\n"
      "record that is followed by one without such signs or by the file's end.\n",
      number(t.anywhere.n).c_str(), number(t.passFormat).c_str(),
      number(t.passMeaning).c_str(), number(t.passConfirmed).c_str());

  std::printf(
      "\nFiles in which the plain scan meets a sign (format / format or meaning; "
      "a wrong\nsignature or type counts as met):\n");
  std::vector<int> fw{19, 22, 22, 22, 22};
  row({"", "threads: layout", "threads: contents", "e-mails: layout",
       "e-mails: contents"},
      fw);
  auto cell = [](const FileSigns& f, DamageReach r) {
    size_t i = static_cast<size_t>(r);
    if (f.files[i] == 0) return std::string("-");
    return number(f.format[i]) + " / " + number(f.meaning[i]) + " of " +
           number(f.files[i]);
  };
  FileSigns threadsAll, mailsAll;
  for (int k = 0; k < kDamageKinds; ++k) {
    const FileSigns& tf = t.threadFiles[static_cast<size_t>(k)];
    const FileSigns& mf = t.mailFiles[static_cast<size_t>(k)];
    if (k == 0) {
      row({"sound", cell(tf, DamageReach::kNone), "", cell(mf, DamageReach::kNone), ""},
          fw);
      continue;
    }
    threadsAll += tf;
    mailsAll += mf;
    row({damageName(static_cast<DamageKind>(k)), cell(tf, DamageReach::kLayout),
         cell(tf, DamageReach::kContents), cell(mf, DamageReach::kLayout),
         cell(mf, DamageReach::kContents)},
        fw);
  }
  row({"all damaged", cell(threadsAll, DamageReach::kLayout),
       cell(threadsAll, DamageReach::kContents), cell(mailsAll, DamageReach::kLayout),
       cell(mailsAll, DamageReach::kContents)},
      fw);

  std::printf("\nE-mail messages (counts of files showing each sign):\n");
  std::vector<int> mw{22, 7, 10, 10, 10};
  row({"sign", "trust", "sound", "contents", "layout"}, mw);
  row({"(files)", "", number(t.mail[0].n), number(t.mail[1].n), number(t.mail[3].n)}, mw);
  for (int s = 0; s < kMailSignCount; ++s) {
    const SignInfo& info = mailSignInfo(s);
    size_t b = static_cast<size_t>(s);
    row({info.name, trustName(info.trust), number(t.mail[0].fired[b]),
         number(t.mail[1].fired[b]), number(t.mail[3].fired[b])},
        mw);
  }
  row({"any format sign", "", number(t.mail[0].anyFormat), number(t.mail[1].anyFormat),
       number(t.mail[3].anyFormat)},
      mw);
  row({"any format/meaning", "", number(t.mail[0].anyMeaning),
       number(t.mail[1].anyMeaning), number(t.mail[3].anyMeaning)},
      mw);
  if (soundFiles > 0) {
    std::printf(
        "\n(The sound columns include %d store files given with --sound-files.)\n",
        soundFiles);
  }
}

int usage() {
  std::fprintf(
      stderr,
      "usage: damage_bench [--seed N] [--threads N] [--emails N] [--jobs N] "
      "[--keep]\n"
      "         [--list] [--check-sound] [--check-recovery] [--sound-files DIR]...\n"
      "         WORK_DIR KESTRON "
      "[\"OPTIONS\"...]\n"
      "       damage_bench [settings] --signs\n"
      "       damage_bench [settings] --write DIR\n");
  return 2;
}

bool parse(int argc, char** argv, Settings& s) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](int& out) {
      if (i + 1 >= argc) return false;
      out = std::atoi(argv[++i]);
      return out >= 0;
    };
    int n = 0;
    if (a == "--seed") {
      if (!value(n)) return false;
      s.seed = static_cast<uint32_t>(n);
    } else if (a == "--threads") {
      if (!value(s.size.threads)) return false;
    } else if (a == "--emails") {
      if (!value(s.size.emails)) return false;
    } else if (a == "--jobs") {
      if (!value(s.jobs) || s.jobs < 1) return false;
    } else if (a == "--keep") {
      s.keep = true;
    } else if (a == "--check-sound") {
      s.checkSound = true;
    } else if (a == "--check-recovery") {
      s.checkRecovery = true;
    } else if (a == "--list") {
      s.list = true;
    } else if (a == "--signs") {
      s.signsOnly = true;
    } else if (a == "--write" && i + 1 < argc) {
      s.writeDir = argv[++i];
    } else if (a == "--sound-files" && i + 1 < argc) {
      s.soundDirs.push_back(argv[++i]);
    } else if (a.starts_with("--")) {
      return false;
    } else {
      rest.push_back(a);
    }
  }
  if (s.signsOnly || !s.writeDir.empty()) return rest.empty();
  if (rest.size() < 2) return false;
  s.work = rest[0];
  char* binary = realpath(rest[1].c_str(), nullptr);
  if (binary == nullptr) {
    std::fprintf(stderr, "damage_bench: no binary %s\n", rest[1].c_str());
    return false;
  }
  s.kestron = binary;
  std::free(binary);
  for (size_t i = 2; i < rest.size(); ++i) s.optionSets.push_back(rest[i]);
  return true;
}

int writeCorpus(const Settings& settings) {
  mkdir(settings.writeDir.c_str(), 0777);
  size_t bytes = 0;
  int files = 0;
  for (int serial = 0; serial < settings.size.items(); ++serial) {
    SoundItem item = buildItem(settings.seed, settings.size, serial);
    for (const DamagedItem& file : itemVariants(item, settings.seed)) {
      if (!writeFile(settings.writeDir + "/" + file.fileName, file.bytes)) {
        std::fprintf(stderr, "damage_bench: cannot write in %s\n",
                     settings.writeDir.c_str());
        return 1;
      }
      bytes += file.bytes.size();
      ++files;
    }
  }
  std::printf("%s: %d files, %zu bytes\n", settings.writeDir.c_str(), files, bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) return usage();
  if (!settings.writeDir.empty()) return writeCorpus(settings);
  if (!settings.signsOnly) {
    mkdir(settings.work.c_str(), 0777);
    for (size_t s = 0; s < settings.optionSets.size(); ++s) {
      std::string dir = settings.work + "/set" + std::to_string(s);
      if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "damage_bench: cannot make %s\n", dir.c_str());
        return 1;
      }
    }
  }

  auto started = std::chrono::steady_clock::now();
  const int items = settings.size.items();
  std::vector<ItemResult> results(static_cast<size_t>(items));
  std::atomic<int> next{0};
  auto work = [&] {
    for (int serial = next++; serial < items; serial = next++) {
      results[static_cast<size_t>(serial)] = convertItem(settings, serial);
    }
  };
  // One job runs on this thread alone, so that a run under a thread
  // sanitizer never forks a process that has other threads.
  if (settings.jobs == 1) {
    work();
  } else {
    std::vector<std::thread> workers;
    for (int j = 0; j < settings.jobs; ++j) workers.emplace_back(work);
    for (std::thread& w : workers) w.join();
  }

  std::vector<std::array<RunTally, kDamageKinds>> threadRuns(settings.optionSets.size());
  std::vector<std::array<RunTally, kDamageKinds>> mailRuns(settings.optionSets.size());
  SignTally signs;
  uint64_t messages = 0;
  uint64_t parts = 0;
  for (int serial = 0; serial < items; ++serial) {
    const ItemResult& r = results[static_cast<size_t>(serial)];
    if (r.failed) return 1;
    signs += r.signs;
    bool thread = serial < settings.size.threads;
    for (size_t v = 0; v < r.runs.size(); ++v) {
      for (size_t s = 0; s < r.runs[v].size(); ++s) {
        (thread ? threadRuns : mailRuns)[s][v] += r.runs[v][s];
      }
    }
  }
  int soundFiles = 0;
  for (const std::string& dir : settings.soundDirs)
    countSoundFiles(dir, signs, soundFiles);
  for (int serial = 0; serial < items; ++serial) {
    SoundItem item = buildItem(settings.seed, settings.size, serial);
    messages += item.messages.size();
    for (const MailPartTruth& p : item.parts) parts += isTextPart(p.kind);
  }
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::printf(
      "Damage corpus, seed %u: %d forum threads with %s messages, %d e-mails with %s "
      "text "
      "parts;\neach sound and damaged five ways: %s files",
      settings.seed, settings.size.threads, number(messages).c_str(),
      settings.size.emails, number(parts).c_str(),
      number(static_cast<uint64_t>(items) * kDamageKinds).c_str());
  if (!settings.signsOnly) {
    std::printf(
        ", %s runs of %s",
        number(static_cast<uint64_t>(items) * kDamageKinds * settings.optionSets.size())
            .c_str(),
        settings.kestron.c_str());
  }
  std::printf(" (%.1f s).\n", seconds);
  if (settings.list) {
    for (const ItemResult& r : results) std::printf("%s", r.listing.c_str());
  }
  if (!settings.signsOnly) printRuns(settings, threadRuns, mailRuns);
  printSigns(signs, soundFiles);

  if (settings.checkSound) {
    bool sound = signs.sound.anyMeaning == 0 && signs.mail[0].anyMeaning == 0;
    for (size_t s = 0; s < settings.optionSets.size() && !settings.signsOnly; ++s) {
      const RunTally& t = threadRuns[s][0];
      const RunTally& m = mailRuns[s][0];
      sound = sound && t.files.named == 0 && t.files.failed == 0 && m.files.named == 0 &&
              m.files.failed == 0 && t.files.crashed == 0 && m.files.crashed == 0 &&
              t.thread.rescued == t.thread.messages && t.thread.madeUp == 0 &&
              t.thread.misattributed == 0 && t.thread.repeated == 0 &&
              m.mail.intact == m.mail.parts;
    }
    std::printf("\nSound files: %s\n",
                sound ? "converted in full" : "NOT converted in full");
    if (!sound) return 1;
  }
  if (settings.checkRecovery && !settings.signsOnly) {
    bool met = true;
    for (size_t s = 0; s < settings.optionSets.size(); ++s) {
      RunTally threads;
      RunTally mails;
      for (int k = 1; k < kDamageKinds; ++k) {
        threads += threadRuns[s][static_cast<size_t>(k)];
        mails += mailRuns[s][static_cast<size_t>(k)];
      }
      const auto layout = static_cast<size_t>(DamageReach::kLayout);
      met = met && threads.files.unnamed[layout] == 0 && mails.files.unnamed[layout] == 0;
      if (settings.optionSets[s].find("/R") == std::string::npos) continue;
      met = met && threads.thread.madeUp == 0 &&
            threads.thread.misattributedUntouched == 0 &&
            threads.thread.ownHeaderOtherText == 0 &&
            100.0 * threads.thread.rescued >= 99.0 * threads.thread.untouched;
    }
    std::printf("\nDamaged files: %s\n",
                met ? "named, and recovered under /R" : "NOT named or NOT recovered");
    if (!met) return 1;
  }
  return 0;
}
