#include "platform/disk_host.h"

#include <cstdlib>

namespace kestron {

DiskHost::DiskHost() = default;
DiskHost::~DiskHost() = default;
std::unique_ptr<InputFile> DiskHost::openInput(const std::string&) { return nullptr; }
std::unique_ptr<OutputFile> DiskHost::createFile(const std::string&) { return nullptr; }
std::unique_ptr<OutputFile> DiskHost::appendFile(const std::string&, int64_t) { return nullptr; }
bool DiskHost::sameFile(const std::string&, const std::string&) { return false; }
std::vector<std::string> DiskHost::findFiles(const std::string&) { return {}; }
OutputFile& DiskHost::console() { std::abort(); }
std::optional<std::string> DiskHost::readAnswerLine() { return std::nullopt; }

}  // namespace kestron
