/*
 * Runs the pop-up that lists the declarations found in the working folder's export files and loads
 * the chosen one into the active texture. OpenDialog builds the menu and hands it to a Library,
 * which scans the folder once, fills the list and keeps current_ as the index of the highlighted
 * entry. Each turn of Run takes one report from RunPopUp and moves the highlight, loads and ends,
 * or just puts the list's row back. A new highlight also rewrites the info line and renders the
 * preview, with the texture table and the picture's place swapped for that one render.
 */
#include "lustr/open_dialog.h"

#include <algorithm>
#include <vector>

#include "export/export_text.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/widgets.h"
#include "lustr/dialogs.h"
#include "lustr/lustr_program.h"
#include "lustr/popup_loop.h"
#include "lustr/preview_place.h"
#include "lustr/preview_view.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "precalc/scene_file.h"
#include "shade/render_pass.h"

namespace lustr {
namespace {

// The keys of the pop-up that no widget of the menu file owns: Up, Down,
// Home, End to move the highlight, Enter to load. A widget without a face.
class OpenKeys : public gui::Widget {
 public:
  // The rectangle is empty and no kOpen identifier is -1, so Run recognises this widget by its
  // pointer.
  OpenKeys() : gui::Widget(-1, gui::Rect{0, 0, -1, -1}) {}
  // Peeks before it reads: a key not listed here stays in the queue for RunPopUp, which takes Esc
  // and drops the rest.
  bool Poll() override {
    if (!platform::KeyWaiting()) return false;
    const std::uint16_t key = platform::PeekKey();
    namespace k = platform::keys;
    if (key != k::kUp && key != k::kDown && key != k::kHome && key != k::kEnd && key != k::kEnter) return false;
    platform::ReadKeyCode();
    last = key;
    return true;
  }
  bool Contains(gui::Point) override { return false; }
  void Draw() override { drawn = true; }
  void DrawDisabled() override {}

  std::uint16_t last = 0;
};

// A declaration without a name goes by its position, so position 3 gives "#3".
std::string Called(const exports::ReadDeclaration& d) {
  return d.name.empty() ? "#" + std::to_string(d.position) : d.name;
}

// The text cut to what fits width pixels in the current font.
std::string Fit(std::string s, int width) {
  while (!s.empty() && gui::FontTextWidth(s) > width) s.pop_back();
  return s;
}

// Borrows the menu and its widgets, so it must end before the menu is disposed; the inner block in
// OpenDialog sees to that.
class Library {
 public:
  Library(gui::Menu& menu, gui::ListBox& list, gui::Label* preview, gui::Label* info)
      : menu_(menu), list_(list), preview_(preview), info_(info) {
    files_ = exports::ScanLibraryFolder("");
    entries_ = exports::LibraryEntries(files_);
    // Six pixels less than the span of the list: x1 = 10 and x2 = 209 leave 193 pixels for a row's
    // text.
    const int width = list_.listRect.x2 - list_.listRect.x1 - 6;
    std::size_t rows = 0;
    while (rows < entries_.size() && list_.AddItem(Fit(OpenRowText(entries_[rows]), width))) ++rows;
    // A short heap lists fewer rows; the highlight keeps to those.
    entries_.resize(rows);
  }

  // Up to the end of the pop-up: true when a declaration was loaded.
  bool Run() {
    OpenKeys* keys = platform::HeapNew<OpenKeys>();
    menu_.Insert(keys);
    if (!menu_.shown) menu_.Show();
    if (entries_.empty() && info_ != nullptr) info_->SetCaption("No export files in this folder");
    // current_ starts at -1, so this first call counts as a move and fills the info line and the
    // preview. With no entries it does nothing.
    Highlight(0);
    gui::Widget* selected = nullptr;
    while (RunPopUp(menu_, selected)) {
      if (selected == &list_) {
        const int row = list_.selectedRow;
        // Both numbers count from 1: topRow 5 and row 3 give index 5 - 1 + 3 - 1 = 6. Row 0 means
        // no row is selected.
        if (row > 0) Highlight(list_.topRow - 1 + row - 1);
      } else if (selected == keys && keys->last != platform::keys::kEnter) {
        const int last = static_cast<int>(entries_.size()) - 1;
        int to = current_;
        switch (keys->last) {
          case platform::keys::kUp:
            to = current_ - 1;
            break;
          case platform::keys::kDown:
            to = current_ + 1;
            break;
          case platform::keys::kHome:
            to = 0;
            break;
          default:
            to = last;
            break;
        }
        // An empty list makes last -1; the inner max keeps the upper bound of clamp from falling
        // below the lower. Up on the first row gives -1, which becomes 0 and is no move.
        Highlight(std::clamp(to, 0, std::max(last, 0)));
      } else if ((selected == keys || selected->id == kOpenLoad) && Load()) {
        return true;
      }
      // The list clears its row when a press leaves it: the highlight stays.
      ShowHighlight();
    }
    return false;
  }

 private:
  const exports::LibraryEntry* Current() const {
    return current_ >= 0 && current_ < static_cast<int>(entries_.size()) ? &entries_[static_cast<std::size_t>(current_)]
                                                                         : nullptr;
  }

  // The index must lie within entries_, because Current() is dereferenced without a test. An
  // unchanged index only puts the row back and skips the costly render.
  void Highlight(int index) {
    if (entries_.empty()) return;
    const bool moved = index != current_;
    current_ = index;
    ShowHighlight();
    if (!moved) return;
    const exports::LibraryEntry* e = Current();
    if (info_ != nullptr) info_->SetCaption(OpenInfoText(*e));
    DrawPreview(*e);
  }

  // Turns the index into a row of the visible part, scrolling only when it lies outside. With 8
  // visible rows from item 1, index 9 is item 10, so the list scrolls to 3 and row 10 - 3 + 1 = 8
  // is selected. topRow is read again after the scroll, not assumed.
  void ShowHighlight() {
    if (current_ < 0) return;
    const int top = list_.topRow < 1 ? 1 : list_.topRow;
    const int item = current_ + 1;
    if (item < top) list_.ScrollTo(item);
    if (item >= top + list_.visibleRows) list_.ScrollTo(item - list_.visibleRows + 1);
    const int shownTop = list_.topRow < 1 ? 1 : list_.topRow;
    list_.Select(static_cast<std::int16_t>(item - shownTop + 1));
  }

  // The highlighted declaration on the preview scene, in the active
  // texture's place, by the engine at the largest scale that fits the
  // preview label; the program's textures and preview stay as they were.
  void DrawPreview(const exports::LibraryEntry& e) {
    if (preview_ == nullptr) return;
    preview_->Draw();
    if (e.declaration == nullptr || !e.declaration->mapped) return;
    ProgramState& p = Program();
    shade::TextureTable& table = shade::Textures().textures;
    // The render takes no texture argument, so the declaration goes into the live table for one
    // render; the copy undoes it.
    const shade::TextureTable kept = table;
    LoadDeclaration(table[static_cast<std::size_t>(p.activeTexture)], *e.declaration,
                    p.activeTexture == shade::kFloorTexture, p.transmitIsFlag);
    shade::RenderPassState& r = shade::RenderPass();
    const shade::PreviewPlace mainPlace = r.place;
    const common::Rect area = preview_->bounds;
    const precalc::SceneSize size = shade::Shading().scene.blocks.size;
    // The label serves as both frame and desktop, so nothing is clipped. For a label of 200x120
    // and a scene of 80x50, the inner area is 196x116 and the scale min(2, 2) = 2.
    r.place = PlacePreview(&area, size.columns, size.rows, area, {});
    // Moving through the list renders often: the overflow beep is left out.
    r.quietOverflow = true;
    RenderPreview();
    r.quietOverflow = false;
    r.place = mainPlace;
    table = kept;
  }

  // False keeps the pop-up open, as Run ends only on a successful load.
  bool Load() {
    const exports::LibraryEntry* e = Current();
    if (e == nullptr || e->declaration == nullptr || !e->declaration->mapped) {
      // Nothing to load: the info line already says why.
      Beep();
      return false;
    }
    ProgramState& p = Program();
    LoadDeclaration(shade::Textures().textures[static_cast<std::size_t>(p.activeTexture)], *e->declaration,
                    p.activeTexture == shade::kFloorTexture, p.transmitIsFlag);
    return true;
  }

  gui::Menu& menu_;
  gui::ListBox& list_;
  gui::Label* preview_;
  gui::Label* info_;
  // The entries hold pointers and are built from this vector, so it stays beside them unchanged.
  std::vector<exports::LibraryFile> files_;
  std::vector<exports::LibraryEntry> entries_;
  int current_ = -1;
};

}  // namespace

std::string OpenRowText(const exports::LibraryEntry& e) {
  if (e.declaration == nullptr) return e.file->path + ": " + e.file->error;
  const exports::ReadDeclaration& d = *e.declaration;
  return Called(d) + "  " + e.file->path + "  " + std::string(exports::ExportTargetName(d.target)) +
         (d.mapped ? "" : "  (cannot load)");
}

std::string OpenInfoText(const exports::LibraryEntry& e) {
  if (e.declaration == nullptr) return e.file->path + " cannot be read: " + e.file->error;
  const exports::ReadDeclaration& d = *e.declaration;
  std::string s =
      e.file->path + " line " + std::to_string(d.line) + ", " + std::string(exports::ExportTargetName(d.target)) + ": ";
  if (!d.mapped) return s + d.problem;
  const std::string note = exports::EstimateNote(d);
  return s + (note.empty() ? "every field exact" : note);
}

void LoadDeclaration(shade::TextureParams& t, const exports::ReadDeclaration& d, bool floor, bool transmitIsFlag) {
  // Saved first, because applying the declaration may overwrite it.
  const std::int16_t alpha = t.alpha;
  exports::ApplyReadTexture(t, d.texture);
  if (floor) t.alpha = alpha;
  // A transmit of 40 becomes 255, while 0 stays 0.
  if (transmitIsFlag && t.transmit > 0) t.transmit = 255;
}

// The list is required, but the two labels may be absent: Library tests them for null before use.
bool OpenDialog(bool& lostBackground) {
  gui::Menu* menu = LoadPopup("OPEN");
  if (menu == nullptr) return false;
  auto* list = dynamic_cast<gui::ListBox*>(menu->FindById(kOpenList));
  if (list == nullptr) {
    gui::Dispose(menu);
    return false;
  }
  bool loaded = false;
  {
    Library library(*menu, *list, dynamic_cast<gui::Label*>(menu->FindById(kOpenPreview)),
                    dynamic_cast<gui::Label*>(menu->FindById(kOpenInfo)));
    loaded = library.Run();
  }
  menu->Hide();
  // Joined with the old value so that an earlier loss is not forgotten, and asked before Dispose
  // ends the menu.
  lostBackground = lostBackground || menu->LostBackground();
  gui::Dispose(menu);
  return loaded;
}

}  // namespace lustr
