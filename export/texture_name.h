#pragma once
// Which texture names the export targets take: the name lands in the
// target's scene text as an identifier, so anything else in it would be
// read as scene text of its own.
#include <cstddef>
#include <string>
#include <string_view>

namespace exports {

// Why name, as typed (blanks are written as "_"), cannot be the texture's
// name in target's declaration; empty when it can, and for the targets that
// write no name. A name is an identifier of the target: letters, digits and
// "_", not starting with a digit, no reserved word of the target, and no
// longer than the name field (POV-Ray 3.7 takes 40 characters). The reason
// is short enough for the text input dialog: "Name needed", "Letters,
// digits, _ only", "No digit first", "Reserved: WORD", "At most N long".
std::string TextureNameProblem(int target, std::string_view name);

// The longest name target takes.
std::size_t TextureNameLimit(int target);

}  // namespace exports
