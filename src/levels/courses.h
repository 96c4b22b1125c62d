// The ten courses. Rows are built in order, which is also the order of the sprite lists (and so
// of the removal and hit scans) and the drawing order among the pieces. Every course ends on
// its one gold apple. Each is a column of the level table (levels/level_table.h).
#pragma once

#include "levels/course.h"

namespace game::courses {

// Short names keep each entry on a line of the table.
inline constexpr PipeKind U = PipeKind::Upright;
inline constexpr PipeKind H = PipeKind::Hanging;
inline constexpr PipeKind L = PipeKind::Leaning;
inline constexpr PipeKind LH = PipeKind::LeaningHanging;
inline constexpr Item A = Item::Apple;
inline constexpr Item G = Item::GoldApple;

inline constexpr CourseEntry kLevel1[] = {
    {U, {800, -210}, 1, G},
};

inline constexpr CourseEntry kLevel2[] = {
    {U, {860, -150}, 1, A},
    {U, {1080, -250}, 1, G},
};

inline constexpr CourseEntry kLevel3[] = {
    {U, {860, -250}, 1, A}, {U, {940, -250}, 1, A}, {U, {1020, -250}, 1, A},
    {U, {1170, 0}, 1, A},   {U, {1250, 0}, 1, A},   {U, {1330, 0}, 1, G},
};

inline constexpr CourseEntry kLevel4[] = {
    {H, {860, 340}, 1, A},
    {H, {1067, 235}, 1, A},
    {U, {1274, -120}, 1, G},
};

inline constexpr CourseEntry kLevel5[] = {
    {H, {860, 235}, 1, A},
    {L, {1300, -200}, 1, A},
    {U, {1200, -100}, 1, G},
};

inline constexpr CourseEntry kLevel6[] = {
    {U, {860, -320}, 1, A}, {U, {970, -270}, 1, A}, {U, {1080, -200}, 1, A},
    {L, {1453, -45}, 1, A}, {H, {1280, 400}, 1, G},
};

inline constexpr CourseEntry kLevel7[] = {
    {L, {1200, -200}, 1, A}, {LH, {1027, 248}, 1, A}, {LH, {1206, 249}, 1, A},
    {H, {1248, 233}, 1, A},  {H, {1340, 200}, 1, G},
};

inline constexpr CourseEntry kLevel8[] = {
    {H, {860, 80}, 1, A},       {L, {1290, -150}, 1, A}, {H, {1080, 250}, 1, A},
    {LH, {1172, 213}, 1.5f, A}, {L, {1505, -205}, 1, A}, {U, {1370, -290}, 1, G},
};

inline constexpr CourseEntry kLevel9[] = {
    {U, {860, -320}, 1, A},     {U, {970, -230}, 1, A},  {U, {1080, -320}, 1, A},
    {L, {1520, -165}, 1, A},    {L, {1575, -110}, 1, A}, {LH, {1400, 300}, 1, A},
    {LH, {1455, 245}, 1.4f, G},
};

inline constexpr CourseEntry kLevel10[] = {
    {U, {860, -350}, 1, A},  {U, {940, -350}, 1, A},  {H, {898, 180}, 1, A},
    {U, {1070, -300}, 1, A}, {U, {1180, -350}, 1, A}, {U, {1280, -400}, 1, A},
    {U, {1360, -400}, 1, A}, {H, {1318, 130}, 1, A},  {LH, {1488, 116}, 1.4f, G},
};

}  // namespace game::courses
