#pragma once
// The texture library: the export files of a folder and the declarations
// each holds, as LUSTR's Open pop-up and lustr-batch's list show them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_reader.h"

namespace exports {

// A file larger than this is listed as unreadable instead of being read.
constexpr std::size_t kLibraryFileLimit = 16u << 20;

// One file and what it holds, or why it could not be read.
struct LibraryFile {
  std::string path;   // as given, or the folder's entry
  std::string error;  // empty when read
  std::vector<ReadDeclaration> declarations;
};

// Reads path as an export file: the syntax by its extension, or by its
// text when the extension is none of the targets'.
LibraryFile ReadLibraryFile(const std::string& path);

// The export files of folder (the targets' extensions in any case), by
// name, each read; an entry with a target's extension that is no regular
// file is listed with its reason. A folder that cannot be read gives one
// entry whose error says why.
std::vector<LibraryFile> ScanLibraryFolder(const std::string& folder);

// One entry of the pop-up's list: a declaration of a file, or a file that
// could not be read (declaration null).
struct LibraryEntry {
  const LibraryFile* file = nullptr;
  const ReadDeclaration* declaration = nullptr;
};

// Every declaration of the files in order, and each unreadable file once.
std::vector<LibraryEntry> LibraryEntries(const std::vector<LibraryFile>& files);

// The declaration an import picks: the last one named name (blanks read
// as "_"), the one at position (from 1), or the file's last one when
// neither is given. Null with the reason in why when there is none.
const ReadDeclaration* PickDeclaration(const LibraryFile& file, const std::string* name, int position,
                                       std::string& why);

}  // namespace exports
