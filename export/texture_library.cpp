/*
 * Turns export files into lists of texture declarations and settles which declaration an import
 * takes. A folder scan filters the entries by name, sorts them and reads each one the way a single
 * file is read, so a failed read travels as text in the file's error field. Listing and picking
 * hand out pointers into the LibraryFile objects, which must outlive the result and keep their
 * declarations unchanged.
 */
#include "export/texture_library.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/file_open.h"
#include "common/io_error.h"
#include "export/export_text.h"

namespace exports {
namespace {

std::string Reason(int err) {
  if (err == common::kErrNotRegularFile) return "not a regular file";
  return common::IoCauseText(err, false);
}

// The whole file, or false with the reason.
bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
  int err = 0;
  std::FILE* f = common::OpenRegularFileForReading(path, err);
  if (f == nullptr) {
    error = Reason(err);
    return false;
  }
  char buffer[1 << 16];
  text.clear();
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    text.append(buffer, n);
    // Checked after each chunk of 64 KiB, so text grows at most one chunk past the limit; a file
    // of exactly 16 MiB still passes.
    if (text.size() > kLibraryFileLimit) {
      std::fclose(f);
      error = "larger than " + std::to_string(kLibraryFileLimit >> 20) + " MiB";
      return false;
    }
    // A short count means end of file or a read error; ferror below tells which.
    if (n < sizeof buffer) break;
  }
  const bool failed = std::ferror(f) != 0;
  // Saved at once, since fclose may change errno.
  const int readErr = errno;
  std::fclose(f);
  if (failed) {
    error = Reason(readErr);
    return false;
  }
  return true;
}

}  // namespace

LibraryFile ReadLibraryFile(const std::string& path) {
  LibraryFile file;
  file.path = path;
  std::string text;
  if (!ReadWhole(path, text, file.error)) return file;
  file.declarations = ReadDeclarations(text, FamilyOfFileName(path));
  return file;
}

std::vector<LibraryFile> ScanLibraryFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  if (ec) {
    LibraryFile f;
    f.path = folder.empty() ? "." : folder;
    f.error = ec.message();
    return {f};
  }
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Only the name decides here: a folder named like an export file stays in, and its read then
    // supplies the reason.
    if (FamilyOfFileName(name) != ExportFamily::kUnknown) names.push_back(name);
  }
  // Directory order is unspecified; this sort compares bytes, so "B" comes before "a".
  std::sort(names.begin(), names.end());
  std::vector<LibraryFile> files;
  files.reserve(names.size());
  for (const std::string& name : names) {
    LibraryFile f = ReadLibraryFile(folder.empty() ? name : (fs::path(folder) / name).string());
    f.path = name;
    files.push_back(std::move(f));
  }
  return files;
}

std::vector<LibraryEntry> LibraryEntries(const std::vector<LibraryFile>& files) {
  std::vector<LibraryEntry> entries;
  for (const LibraryFile& f : files) {
    if (!f.error.empty()) {
      entries.push_back(LibraryEntry{&f, nullptr});
      continue;
    }
    // A file that was read but holds no declaration adds no entry.
    for (const ReadDeclaration& d : f.declarations) entries.push_back(LibraryEntry{&f, &d});
  }
  return entries;
}

const ReadDeclaration* PickDeclaration(const LibraryFile& file, const std::string* name, int position,
                                       std::string& why) {
  if (file.declarations.empty()) {
    why = file.path + " holds no texture declaration";
    return nullptr;
  }
  if (name != nullptr) {
    std::string written = *name;
    BlanksToUnderscores(written);
    // Searched from the back so that the last of several equal names wins; an unnamed declaration
    // never matches.
    for (auto d = file.declarations.rbegin(); d != file.declarations.rend(); ++d) {
      if (!d->name.empty() && d->name == written) return &*d;
    }
    why = file.path + " has no texture named " + written;
    return nullptr;
  }
  // Position 3 of 3 is index 2; zero or less counts as not given and falls through to the last
  // declaration.
  if (position > 0) {
    if (static_cast<std::size_t>(position) <= file.declarations.size()) {
      return &file.declarations[static_cast<std::size_t>(position) - 1];
    }
    why = file.path + " holds " + std::to_string(file.declarations.size()) + " texture declaration" +
          (file.declarations.size() == 1 ? "" : "s") + ", not " + std::to_string(position);
    return nullptr;
  }
  return &file.declarations.back();
}

}  // namespace exports
