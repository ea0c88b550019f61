/*
 * Holds undo and redo as two stacks of whole texture tables. Begin copies the table, End pushes
 * that copy when Differ finds a change, and Undo or Redo put the current table on the other stack
 * before Restore writes the newest entry back.
 */
#include "lustr/edit_history.h"

namespace lustr {

namespace {

// Words 15 to 17 are the shaded colours of the last render, not an edit;
// 12 to 14 the HLS view of the colour.
constexpr std::size_t kEditedWords = 15;
constexpr std::size_t kLookWords = 12;

}  // namespace

bool EditHistory::Differ(const shade::TextureTable& a, const shade::TextureTable& b) {
  for (int i = shade::kFloorTexture; i <= shade::kLightTexture; ++i) {
    for (std::size_t w = 0; w < kLookWords; ++w) {
      if (shade::TextureWord(a[static_cast<std::size_t>(i)], w) !=
          shade::TextureWord(b[static_cast<std::size_t>(i)], w)) {
        return true;
      }
    }
  }
  return false;
}

void EditHistory::Restore(shade::TextureTable& t, const shade::TextureTable& from) {
  for (int i = shade::kFloorTexture; i <= shade::kLightTexture; ++i) {
    for (std::size_t w = 0; w < kEditedWords; ++w) {
      shade::SetTextureWord(t[static_cast<std::size_t>(i)], w,
                            shade::TextureWord(from[static_cast<std::size_t>(i)], w));
    }
  }
}

void EditHistory::Begin(const shade::TextureTable& now) {
  if (open_) return;
  open_ = true;
  start_ = now;
}

bool EditHistory::End(const shade::TextureTable& now) {
  if (!open_) return false;
  open_ = false;
  if (!Differ(start_, now)) return false;
  undo_.push_back(start_);
  // At the default depth the 257th step drops the first.
  if (undo_.size() > depth_) undo_.pop_front();
  redo_.clear();
  return true;
}

bool EditHistory::Undo(shade::TextureTable& t) {
  // A drag still open that changed something becomes a step here and is the one taken back.
  End(t);
  if (undo_.empty()) return false;
  redo_.push_back(t);
  Restore(t, undo_.back());
  undo_.pop_back();
  return true;
}

bool EditHistory::Redo(shade::TextureTable& t) {
  // An open edit that changed something empties redo_, so the call then returns false.
  End(t);
  if (redo_.empty()) return false;
  // No depth check is needed: undo and redo only move steps between the stacks, so their sum stays
  // within depth_.
  undo_.push_back(t);
  Restore(t, redo_.back());
  redo_.pop_back();
  return true;
}

void EditHistory::Clear() {
  open_ = false;
  undo_.clear();
  redo_.clear();
}

}  // namespace lustr
