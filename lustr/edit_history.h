#pragma once
// Undo and redo of the texture edits of one session. One step is one edit
// as the user sees it: a whole slider drag, one key, one colour change, one
// reset. Only the edited words of the textures are kept (not the shaded
// colours a render leaves in the records), and nothing goes to a file.
#include <cstddef>
#include <deque>

#include "shade/texture.h"

namespace lustr {

class EditHistory {
 public:
  static constexpr std::size_t kDefaultDepth = 256;
  EditHistory() = default;
  explicit EditHistory(std::size_t depth) : depth_(depth == 0 ? 1 : depth) {}

  // Starts an edit from the textures as they are now; nothing while one is
  // open (a drag goes on).
  void Begin(const shade::TextureTable& now);
  bool Open() const { return open_; }
  // Ends the open edit: one step when the textures differ from its start
  // (a new step forgets what could be redone). False when nothing changed.
  bool End(const shade::TextureTable& now);
  // The textures before the last step, and back again; an open edit ends
  // first. False (t unchanged) when there is nothing to undo or redo.
  bool Undo(shade::TextureTable& t);
  bool Redo(shade::TextureTable& t);
  std::size_t UndoSteps() const { return undo_.size(); }
  std::size_t RedoSteps() const { return redo_.size(); }
  void Clear();

  // Whether two tables differ in what the textures look like: words 0 to
  // 11 of the floor, the sphere and the light. The HLS view follows the
  // colour, and the shaded colours are what the last render left.
  static bool Differ(const shade::TextureTable& a, const shade::TextureTable& b);

 private:
  // Puts words 0 to 14 of `from` into t (the HLS view with its colour),
  // keeping t's shaded colours.
  static void Restore(shade::TextureTable& t, const shade::TextureTable& from);

  std::size_t depth_ = kDefaultDepth;
  bool open_ = false;
  shade::TextureTable start_{};
  std::deque<shade::TextureTable> undo_;
  std::deque<shade::TextureTable> redo_;
};

}  // namespace lustr
