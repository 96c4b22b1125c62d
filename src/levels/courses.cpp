// The ten courses. Rows are built in order, which is also the order of the sprite lists (and so
// of the removal and hit scans) and the drawing order among the pieces. Every course ends on
// its one gold apple.
#include <array>

#include "levels/course.h"

namespace game {

namespace {

constexpr PipeKind U = PipeKind::Upright;
constexpr PipeKind H = PipeKind::Hanging;
constexpr PipeKind L = PipeKind::Leaning;
constexpr PipeKind LH = PipeKind::LeaningHanging;
constexpr Item A = Item::Apple;
constexpr Item G = Item::GoldApple;

// Entries give the body point, not the item's. An upright head stands 400 above its body and the
// item 35 above that, so {800, -210} puts this gold apple at {800, 225}.
constexpr CourseEntry kLevel1[] = {
    {U, {800, -210}, 1, G},
};

constexpr CourseEntry kLevel2[] = {
    {U, {860, -150}, 1, A},
    {U, {1080, -250}, 1, G},
};

constexpr CourseEntry kLevel3[] = {
    {U, {860, -250}, 1, A}, {U, {940, -250}, 1, A}, {U, {1020, -250}, 1, A},
    {U, {1170, 0}, 1, A},   {U, {1250, 0}, 1, A},   {U, {1330, 0}, 1, G},
};

constexpr CourseEntry kLevel4[] = {
    {H, {860, 340}, 1, A},
    {H, {1067, 235}, 1, A},
    {U, {1274, -120}, 1, G},
};

// The leaning pipe precedes the upright one at 1200 though its body is at 1300: the offsets of
// -282 and -25 bring its apple to x 993.
constexpr CourseEntry kLevel5[] = {
    {H, {860, 235}, 1, A},
    {L, {1300, -200}, 1, A},
    {U, {1200, -100}, 1, G},
};

constexpr CourseEntry kLevel6[] = {
    {U, {860, -320}, 1, A}, {U, {970, -270}, 1, A}, {U, {1080, -200}, 1, A},
    {L, {1453, -45}, 1, A}, {H, {1280, 400}, 1, G},
};

constexpr CourseEntry kLevel7[] = {
    {L, {1200, -200}, 1, A}, {LH, {1027, 248}, 1, A}, {LH, {1206, 249}, 1, A},
    {H, {1248, 233}, 1, A},  {H, {1340, 200}, 1, G},
};

// The 1.5 stretches a 400-point body to 600, but the head stays at {1147, 188} and the apple at
// {1133, 174}, as the offsets ignore the scale.
constexpr CourseEntry kLevel8[] = {
    {H, {860, 80}, 1, A},       {L, {1290, -150}, 1, A}, {H, {1080, 250}, 1, A},
    {LH, {1172, 213}, 1.5f, A}, {L, {1505, -205}, 1, A}, {U, {1370, -290}, 1, G},
};

constexpr CourseEntry kLevel9[] = {
    {U, {860, -320}, 1, A},     {U, {970, -230}, 1, A},  {U, {1080, -320}, 1, A},
    {L, {1520, -165}, 1, A},    {L, {1575, -110}, 1, A}, {LH, {1400, 300}, 1, A},
    {LH, {1455, 245}, 1.4f, G},
};

// Rows do not run strictly by x here: the hanging pipe at 898 comes after the upright one at 940.
constexpr CourseEntry kLevel10[] = {
    {U, {860, -350}, 1, A},  {U, {940, -350}, 1, A},  {H, {898, 180}, 1, A},
    {U, {1070, -300}, 1, A}, {U, {1180, -350}, 1, A}, {U, {1280, -400}, 1, A},
    {U, {1360, -400}, 1, A}, {H, {1318, 130}, 1, A},  {LH, {1488, 116}, 1.4f, G},
};

// Spans let courses of one to nine entries share an array; they point into the constants above, so
// copies stay valid.
constexpr std::array<std::span<const CourseEntry>, 10> kCourses = {
    kLevel1, kLevel2, kLevel3, kLevel4, kLevel5, kLevel6, kLevel7, kLevel8, kLevel9, kLevel10,
};

}  // namespace

std::span<const CourseEntry> courseOf(int level) {
  // Level 0 or 11 yields an empty span.
  if (level < 1 || level > static_cast<int>(kCourses.size())) return {};
  return kCourses[static_cast<std::size_t>(level - 1)];
}

}  // namespace game
