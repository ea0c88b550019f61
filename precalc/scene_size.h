#pragma once
// The size of the preview scene in pixels, and the sizes in bytes that
// follow from it: one record per ray and pixel, stored column by column.
#include <cstddef>

namespace precalc {

struct SceneSize {
  int columns = 0;
  int rows = 0;

  // The file stores the largest column and row index.
  constexpr int LastColumn() const { return columns - 1; }
  constexpr int LastRow() const { return rows - 1; }
  constexpr std::size_t Pixels() const { return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows); }

  friend bool operator==(const SceneSize&, const SceneSize&) = default;
};

// The design's preview; files of this size are what every reader takes.
constexpr SceneSize kDefaultSceneSize{101, 67};

// What a scene file may hold: each side from 2 to 2048 pixels, at most a
// mebipixel in all (each block then 5 MiB).
constexpr int kMinSceneSide = 2;
constexpr int kMaxSceneSide = 2048;
constexpr std::size_t kMaxScenePixels = 1048576;

constexpr bool IsValidSceneSize(SceneSize size) {
  return size.columns >= kMinSceneSide && size.columns <= kMaxSceneSide && size.rows >= kMinSceneSide &&
         size.rows <= kMaxSceneSide && size.Pixels() <= kMaxScenePixels;
}

constexpr int kRayParSize = 5;
constexpr std::size_t kSceneHeaderSize = 12;
constexpr std::size_t kMarkerSize = 2;

// One column of records; the stride from one column to the next.
constexpr std::size_t ColumnBytes(SceneSize size) { return static_cast<std::size_t>(size.rows) * kRayParSize; }
// One block: the records of one ray kind for every pixel.
constexpr std::size_t BlockBytes(SceneSize size) { return static_cast<std::size_t>(size.columns) * ColumnBytes(size); }
// A version-4 file: the header, then four blocks, each with its marker.
constexpr std::size_t SceneFileBytes(SceneSize size) { return kSceneHeaderSize + 4 * (BlockBytes(size) + kMarkerSize); }

// The default scene's sizes, for code that knows no other.
constexpr int kColumns = kDefaultSceneSize.columns;
constexpr int kRows = kDefaultSceneSize.rows;
constexpr int kColumnSize = static_cast<int>(ColumnBytes(kDefaultSceneSize));        // 335
constexpr int kParBlockSize = static_cast<int>(BlockBytes(kDefaultSceneSize));       // 33835
constexpr int kSceneFileSize = static_cast<int>(SceneFileBytes(kDefaultSceneSize));  // 135360

}  // namespace precalc
