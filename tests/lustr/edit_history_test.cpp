// The undo history on its own: its depth is the number of steps it keeps.
#include "lustr/edit_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "shade/texture.h"

namespace {

// The textures after edit number n: the sphere's diffuse is n.
shade::TextureTable AfterEdit(int n) {
  shade::TextureTable t{};
  t[shade::kSphereTexture].diffuse = static_cast<std::int16_t>(n);
  return t;
}

// A history of depth d keeps the last d steps: after more edits than that,
// d undos go back to the textures before the d-th last edit and the next
// undo finds nothing; with no more edits than d, every one can be undone.
TEST(EditHistoryTest, KeepsAsManyStepsAsItsDepth) {
  struct Case {
    std::size_t depth;
    int edits;
  };
  const Case cases[] = {{1, 1}, {1, 2}, {3, 3}, {3, 4}, {3, 7}};
  for (const Case& c : cases) {
    lustr::EditHistory history(c.depth);
    shade::TextureTable now = AfterEdit(0);
    for (int n = 1; n <= c.edits; ++n) {
      history.Begin(now);
      now = AfterEdit(n);
      ASSERT_TRUE(history.End(now));
    }
    const std::size_t kept = std::min<std::size_t>(c.depth, static_cast<std::size_t>(c.edits));
    EXPECT_EQ(history.UndoSteps(), kept) << c.depth << " " << c.edits;
    for (std::size_t i = 0; i < kept; ++i) EXPECT_TRUE(history.Undo(now)) << c.depth << " " << c.edits << " " << i;
    EXPECT_EQ(now[shade::kSphereTexture].diffuse, c.edits - static_cast<int>(kept)) << c.depth << " " << c.edits;
    EXPECT_FALSE(history.Undo(now)) << c.depth << " " << c.edits;
    EXPECT_EQ(history.RedoSteps(), kept);
  }
}

}  // namespace
