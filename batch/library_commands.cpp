/*
 * Reads texture declarations back from export files, either to put one into the engine's sphere or
 * floor texture or to list them. Both commands resolve the case of the typed file name, let
 * ReadLibraryFile parse, then put the typed name back for their messages. ImportTexture makes its
 * checks before it touches the engine's texture, so a refused import leaves it unchanged.
 * ListDeclarations collects the files first and prints them through ListTable or ListJson, whose
 * texture values come from ShownJson and so follow the slider decimals held at that moment.
 */
#include "batch/library_commands.h"

#include <cstdio>
#include <string>

#include "batch/batch_program.h"
#include "batch/texture_fields.h"
#include "common/file_case.h"
#include "export/export_reader.h"
#include "export/export_text.h"
#include "export/texture_library.h"
#include "shade/texture.h"

namespace batch {
namespace {

constexpr const char* kProgram = "lustr-batch: ";

// How a declaration is called in messages: its name, or its place.
std::string Called(const exports::ReadDeclaration& d) {
  return d.name.empty() ? "declaration " + std::to_string(d.position) : d.name;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    // Where char is signed, a byte such as 0xE9 is negative and without this cast would pass for a
    // control character below.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void ListJson(const std::vector<exports::LibraryFile>& files, std::ostream& out) {
  out << "{\"files\": [";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const exports::LibraryFile& f = files[i];
    out << (i == 0 ? "" : ", ") << "{\"file\": " << JsonString(f.path);
    // An unreadable file has an error in place of the declarations array, and this branch closes
    // its object itself.
    if (!f.error.empty()) {
      out << ", \"error\": " << JsonString(f.error) << "}";
      continue;
    }
    out << ", \"declarations\": [";
    for (std::size_t k = 0; k < f.declarations.size(); ++k) {
      const exports::ReadDeclaration& d = f.declarations[k];
      out << (k == 0 ? "" : ", ") << "{\"position\": " << d.position << ", \"line\": " << d.line
          << ", \"target\": " << JsonString(std::string(exports::ExportTargetName(d.target)))
          << ", \"target_word\": " << JsonString(ExportTargetWord(d.target)) << ", \"name\": " << JsonString(d.name)
          << ", \"mapped\": " << (d.mapped ? "true" : "false");
      // An unmapped declaration carries its problem instead of exact, estimated, note and texture,
      // so a reader of the JSON must look at mapped first.
      if (!d.mapped) {
        out << ", \"problem\": " << JsonString(d.problem) << "}";
        continue;
      }
      out << ", \"exact\": " << (d.fromComment ? "true" : "false") << ", \"estimated\": [";
      for (std::size_t e = 0; e < d.estimated.size(); ++e) out << (e == 0 ? "" : ", ") << JsonString(d.estimated[e]);
      out << "], \"note\": " << JsonString(exports::EstimateNote(d)) << ", \"texture\": " << ShownJson(d.texture)
          << "}";
    }
    out << "]}";
  }
  out << "]}\n";
}

void ListTable(const std::vector<exports::LibraryFile>& files, std::ostream& out) {
  for (const exports::LibraryFile& f : files) {
    if (!f.error.empty()) {
      out << OneLine(f.path) << "  cannot be read: " << OneLine(f.error) << "\n";
      continue;
    }
    // Such a file would otherwise leave no line in the table, as the loop below has nothing to
    // print.
    if (f.declarations.empty()) out << OneLine(f.path) << "  no texture declarations\n";
    for (const exports::ReadDeclaration& d : f.declarations) {
      out << OneLine(f.path) << "  " << d.position << "  " << exports::ExportTargetName(d.target) << "  "
          << (d.name.empty() ? "-" : OneLine(d.name));
      if (!d.mapped) {
        out << "  " << OneLine(d.problem);
      } else if (const std::string note = exports::EstimateNote(d); !note.empty()) {
        out << "  (" << OneLine(note) << ")";
      }
      out << "\n";
    }
  }
}

}  // namespace

int ImportTexture(const Command& c, bool transmitIsFlag, std::ostream& err) {
  exports::LibraryFile file = exports::ReadLibraryFile(common::ResolveNameCase(c.file));
  file.path = c.file;
  if (!file.error.empty()) {
    err << kProgram << "cannot read " << OneLine(c.file) << ": " << OneLine(file.error) << "\n";
    return kExitReadFailed;
  }
  std::string why;
  const exports::ReadDeclaration* d =
      exports::PickDeclaration(file, c.name.has_value() ? &*c.name : nullptr, c.index, why);
  if (d == nullptr) {
    err << kProgram << "import: " << OneLine(why) << "\n";
    return kExitUsage;
  }
  if (!d->mapped) {
    err << kProgram << "import: " << OneLine(c.file) << ": " << OneLine(Called(*d)) << ": " << OneLine(d->problem)
        << "\n";
    return kExitUsage;
  }
  shade::TextureParams& t = shade::Textures().textures[c.floor ? shade::kFloorTexture : shade::kSphereTexture];
  // Taken before ApplyReadTexture can overwrite it, so that the floor's value can be put back.
  const std::int16_t alpha = t.alpha;
  exports::ApplyReadTexture(t, d->texture);
  std::string note = exports::EstimateNote(*d);
  if (c.floor && t.alpha != alpha) {
    // LUSTR keeps the floor opaque: its Alpha slider is off for the floor.
    t.alpha = alpha;
    note += std::string(note.empty() ? "" : "; ") + "the floor keeps its alpha";
  }
  // Comes after the texture is applied, since the imported transmit would overwrite an earlier
  // change: 1 becomes 255, 0 stays 0.
  if (transmitIsFlag && t.transmit > 0) t.transmit = 255;
  if (!note.empty()) err << kProgram << OneLine(c.file) << ": " << OneLine(Called(*d)) << ": " << OneLine(note) << "\n";
  return kExitOk;
}

int ListDeclarations(const Command& c, std::ostream& out) {
  std::vector<exports::LibraryFile> files;
  bool allRead = true;
  for (const std::string& name : c.files) {
    exports::LibraryFile f = exports::ReadLibraryFile(common::ResolveNameCase(name));
    f.path = name;
    // One unreadable file only changes the exit code; the others are still read and listed.
    if (!f.error.empty()) allRead = false;
    files.push_back(std::move(f));
  }
  if (c.json) {
    ListJson(files, out);
  } else {
    ListTable(files, out);
  }
  return allRead ? kExitOk : kExitReadFailed;
}

}  // namespace batch
