// Boards as text rows in the level file's characters, both ways, and the layout rules a playable level keeps.
//   -  _   tile            .  goal            @  player on a tile    +  player on a goal
//   $      obstacle on a tile                 *  obstacle on a goal   space  #  no tile
// Column c is x = c and row r is y = r. Rows and columns in messages are 0-based, like the cells.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/level/level.h"

namespace sq {

// Fills entities (tiles in reading order, then jellies in reading order). On a bad character or a cell out of
// range returns false and sets error, e.g. "unknown character 'x' at row 2, column 5".
bool ParseBoardRows(std::span<const std::string> rows, std::vector<LevelEntity>* entities, std::string* error);
// The same for one text with rows separated by newlines (tests and tools).
bool ParseBoardText(std::string_view text, std::vector<LevelEntity>* entities, std::string* error);

// The rows of a level's board, trailing spaces trimmed. Cells are shifted so the smallest x and y become 0 when
// any is negative. Fails (with error) for what the characters cannot say: a jelly without a tile, two tiles or
// two jellies in one cell.
bool BoardRows(std::span<const LevelEntity> entities, std::vector<std::string>* rows, std::string* error);
std::string BoardText(std::span<const LevelEntity> entities);  // rows joined by '\n'; empty on failure

// The first layout rule a level breaks, or empty: cells within -1000..1000, one tile and one jelly per cell at
// most, every jelly on a tile, exactly one player, a goal, at least as many obstacles as goals.
std::string CheckLayout(std::span<const LevelEntity> entities);

// "'x'" for a printable character, "byte 0x09" otherwise.
std::string DescribeChar(char c);

}  // namespace sq
