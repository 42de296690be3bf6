// Opaque copies made onto a surface over its waiting fills, kept in the order they were made,
// with when each place of the surface was last written. The next list of fills on that surface
// makes the same copies again in the same order (the side walls, every frame): one that would
// write what the same copy left there, from a picture that never changes, with nothing written
// over that place since, need not be made. Only the copies of the last list made are kept, and
// its fills never write where they went.
#pragma once

#include <cstdint>

class KeptCopies {
  public:
    // The surface is another, or was written whole.
    void Clear();
    // A new list of fills on the surface: its copies are counted from the first again.
    void StartList();
    // The list was made: its copies are those the next list's are compared with.
    void ListMade();
    // Before an opaque copy of the rectangle from source (nullptr when that picture may change)
    // at source_x, source_y: true when it need not be made; otherwise it is taken as written.
    bool Stands(int x, int y, int width, int height, const std::uint32_t* source, int source_x,
                int source_y);
    // Anything else written there: right and bottom are past the rectangle.
    void Written(int left, int top, int right, int bottom);
    // That picture was freed: copies from it are not the same as copies from what comes next.
    void ForgetSource(const std::uint32_t* source);

  private:
    struct Copy {
        int x, y, width, height;
        const std::uint32_t* source;
        int source_x, source_y;
        std::uint32_t stamp;  // when it wrote its pixels
    };
    // Places are cells of CELL pixels; beyond the grid nothing is kept.
    static constexpr int CELL = 10;
    static constexpr int COLUMNS = 64, ROWS = 96;
    static constexpr int CAPACITY = 512;

    // The latest stamp of the cells under a rectangle, or stamps them with a new one.
    std::uint32_t Newest(int left, int top, int right, int bottom) const;
    std::uint32_t Stamp(int left, int top, int right, int bottom);

    std::uint32_t cells_[ROWS][COLUMNS] = {};
    std::uint32_t clock_ = 0;
    Copy lists_[2][CAPACITY];
    int before_ = 0;  // which of lists_ holds the last made list; the other is being added to
    int before_count_ = 0, now_count_ = 0;
};
