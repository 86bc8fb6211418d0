#include "driver/damage_report.h"

#include <string>

#include "driver/console_messages.h"
#include "store/thread_table.h"

namespace kestron {

DamageReport threadDamageReport(const ThreadDamage& damage, bool recovering) {
  DamageReport report;
  report.first = damage.first;
  report.recovering = recovering;
  report.skippedBytes = damage.skippedBytes();
  report.skippedPlaces = damage.skippedPlaces();
  for (const CutText& cut : damage.cuts)
    report.readOn = report.readOn || cut.byNextRecord;
  report.recoveryFindsMore = damage.recoveryFindsMore;
  return report;
}

DamageReport itemDamageReport(const ItemDamage& damage, bool recovering) {
  DamageReport report;
  report.first = damage.first;
  report.recovering = recovering;
  return report;
}

void printDamage(TextWriter& console, std::string_view inputName,
                 const DamageReport& report) {
  if (!report.first.found()) return;
  // Appended: g++ 12 at -O3 takes a concatenation here for an overlapping
  // copy.
  std::string words = "(";
  words.append(damageWords(report.first.sign));
  words.push_back(')');
  ConsoleMessage message = ConsoleMessage::DamagedRead;
  if (report.recovering && report.skippedPlaces > 1) {
    message = ConsoleMessage::DamagedSkipped;
  } else if (report.recovering && report.skippedPlaces == 1) {
    message = ConsoleMessage::DamagedSkippedOnce;
  } else if (report.recovering && report.readOn) {
    message = ConsoleMessage::DamagedReadOn;
  } else if (!report.recovering && report.recoveryFindsMore) {
    message = ConsoleMessage::DamagedRecoverable;
  }
  printMessage(console, message, {inputName, words},
               {report.first.at, report.skippedBytes, report.skippedPlaces});
}

}  // namespace kestron
