#pragma once
// The navigation cells of a level, through which entities track the cell
// they stand in.
class Cell;
class QVVector3;

class PathMap {
public:
    // The cell that holds the point, starting from the given cell and
    // stepping through its sides to neighbours.
    static Cell* UpdateCell(const QVVector3& point, Cell* current);
};
