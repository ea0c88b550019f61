/*
 * Keeps the run's state in one function-local static and resets it by assigning in place, so a
 * reference taken from Program() stays valid across a reset.
 */
#include "lustr/lustr_program.h"

#include "colour/palette.h"
#include "colour/quantiser.h"
#include "common/config.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "lustr/edit_session.h"
#include "lustr/startup.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/platform.h"
#include "shade/render_pass.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace lustr {

ProgramState& Program() {
  static ProgramState state;
  return state;
}

void ResetProgramState() {
  ProgramState& p = Program();
  // The menu and buffers go before the assignment below, which overwrites their pointers and would
  // leak them.
  gui::Dispose(p.mainMenu);
  platform::HeapFree(p.colourStore);
  platform::HeapFree(p.blocks.primary);
  platform::HeapFree(p.blocks.reflected);
  platform::HeapFree(p.blocks.refracted);
  platform::HeapFree(p.blocks.transmitted);
  p = ProgramState{};
  shade::ResetRenderPassState();
  // The edit session points at keys the menu owned, already disposed of above.
  ResetEditSessionState();
}

void ResetAllModules() {
  // Goes first, so the menu is disposed of while the gui and platform modules still have their
  // state.
  ResetProgramState();
  ResetStartupState();
  gui::ResetPointerState();
  platform::ResetPlatformState();
  platform::ResetGraphicsState();
  common::ResetConfigState();
  gui::ResetScreenState();
  gui::ResetFontState();
  colour::ResetPaletteState();
  colour::ResetQuantState();
  shade::ResetTextureState();
  shade::ResetShadingState();
  platform::SetHeapLimit(-1);
}

}  // namespace lustr
