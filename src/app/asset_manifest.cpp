/*
 * Keeps the asset list as one compile-time table and hands out read-only views of it. Both
 * functions return spans over static storage, so callers may keep them for as long as the program
 * runs and nothing is copied or freed.
 */
#include "app/asset_manifest.h"

#include <array>

#include "app/loading_scene.h"

namespace game {

namespace {
// This alias and the next keep each row of the table on one line; the unnamed namespace stops such
// short names from reaching other files.
constexpr AssetKind I = AssetKind::Image;
constexpr AssetKind S = AssetKind::Sound;
// The same 800 by 480 that RoboOrchardApp sets as the design size, so an image of this size covers
// the whole design area. If one of the two changes, the other has to follow.
constexpr ro::Size kCanvas{800, 480};

// The array takes its length from the rows, so a new asset needs only a new row, but each row must
// spell out AssetEntry for the type to be deduced. Some paths are built at run time and can't be
// found by searching for their text: LoadingScene makes loading/a_0.png to loading/a_3.png from a
// pattern and a count of 4, so a fifth title frame needs a row here as well. The effects that
// LoadingScene warms up are listed among the sounds; a renamed file has to change in both places.
// Sounds and the font leave the size empty.
constexpr std::array kAssets = {
    // Loading screen and menus.
    AssetEntry{"loading/a_0.png", I, kCanvas},
    AssetEntry{"loading/a_1.png", I, kCanvas},
    AssetEntry{"loading/a_2.png", I, kCanvas},
    AssetEntry{"loading/a_3.png", I, kCanvas},
    AssetEntry{"menu/bg2.png", I, kCanvas},
    AssetEntry{"menu/tutor.png", I, kCanvas},
    AssetEntry{"menu/rank.png", I, {96, 48}},
    AssetEntry{"menu/start.png", I, {96, 48}},
    AssetEntry{"menu/sound.png", I, {40, 40}},
    AssetEntry{"menu/music.png", I, {40, 40}},
    AssetEntry{"lv/1/bg.png", I, kCanvas},
    AssetEntry{"reward/button2.png", I, {48, 36}},
    AssetEntry{"coming.png", I, {300, 120}},
    // The level scene.
    AssetEntry{"image/target/robot/a_0.png", I, {48, 48}},
    AssetEntry{"image/target/robot/a_1.png", I, {48, 48}},
    AssetEntry{"pixel.png", I, {1, 1}},
    AssetEntry{"ball3.png", I, {7, 7}},
    AssetEntry{"ball2.png", I, {7, 7}},
    AssetEntry{"hit.png", I, {64, 64}},
    AssetEntry{"ong.png", I, {48, 48}},
    AssetEntry{"smile.png", I, {48, 48}},
    AssetEntry{"image/check.png", I, {20, 480}},
    AssetEntry{"image/bg/bg.png", I, kCanvas},
    AssetEntry{"image/bg/bg2.png", I, kCanvas},
    AssetEntry{"image/bg/bg3.png", I, kCanvas},
    AssetEntry{"image/bg/moon.png", I, {80, 80}},
    AssetEntry{"image/anywhere.png", I, kCanvas},
    AssetEntry{"image/pipe/default/body.png", I, {52, 400}},
    AssetEntry{"image/pipe/default/head.png", I, {60, 36}},
    AssetEntry{"image/pipe/purple/body.png", I, {52, 400}},
    AssetEntry{"image/pipe/purple/head.png", I, {60, 36}},
    AssetEntry{"image/apple.png", I, {20, 21}},
    AssetEntry{"image/goldApple.png", I, {20, 21}},
    AssetEntry{"image/appleAni/a_0.png", I, {32, 32}},
    AssetEntry{"image/appleAni/a_1.png", I, {32, 32}},
    AssetEntry{"image/appleAni/a_2.png", I, {32, 32}},
    AssetEntry{"image/goldAni/a_0.png", I, {32, 32}},
    AssetEntry{"image/goldAni/a_1.png", I, {32, 32}},
    AssetEntry{"image/goldAni/a_2.png", I, {32, 32}},
    AssetEntry{"image/score.png", I, {24, 16}},
    AssetEntry{"image/red.png", I, kCanvas},
    AssetEntry{"image/white.png", I, kCanvas},
    AssetEntry{"image/pok.png", I, {16, 16}},
    AssetEntry{"menu/gameover.png", I, {420, 300}},
    AssetEntry{"menu/gameclear.png", I, {420, 300}},
    AssetEntry{"menu/levelcomplete.png", I, {420, 300}},
    AssetEntry{"menu/menu2.png", I, {120, 48}},
    AssetEntry{"menu/start2.png", I, {120, 48}},
    AssetEntry{"menu/clear/shine/1/a_0.png", I, {32, 32}},
    AssetEntry{"menu/clear/shine/1/a_1.png", I, {32, 32}},
    // Sounds.
    AssetEntry{"Sounds/coin9.wav", S, {}},
    AssetEntry{"Sounds/coin8.wav", S, {}},
    AssetEntry{"Sounds/power.wav", S, {}},
    AssetEntry{"Sounds/sfx_exp_various3.wav", S, {}},
    AssetEntry{"Sounds/sfx_sounds_damage1.wav", S, {}},
    AssetEntry{"Sounds/Untitled.wav", S, {}},
    AssetEntry{"Sounds/applause.wav", S, {}},
    AssetEntry{"Sounds/sfx_menu_move4.wav", S, {}},
    AssetEntry{"Sounds/swish-5.wav", S, {}},
    AssetEntry{"Sounds/falling.wav", S, {}},
    AssetEntry{"Sounds/slide.wav", S, {}},
    AssetEntry{"Sounds/item.wav", S, {}},
    AssetEntry{"Sounds/sfx_sounds_error4.wav", S, {}},
    // The one font.
    AssetEntry{"Fonts/Ponderosa.ttf", AssetKind::Font, {}},
    // The desktop platform's own: the house banner and the window icon.
    AssetEntry{"platform/banner.png", I, {320, 50}},
    AssetEntry{"platform/icon.png", I, {64, 64}},
};
}  // namespace

std::span<const AssetEntry> assetManifest() { return kAssets; }

// The array is static because the span only points at it; a plain local would be gone on return.
// The path comes from LoadingScene::kTitleImage, the same constant its title sprite is created
// from, so the two can't drift apart. The table above spells that path out separately and must be
// changed with it.
std::span<const std::string_view> firstPictureImages() {
  static constexpr std::string_view kFirst[] = {LoadingScene::kTitleImage};
  return kFirst;
}

}  // namespace game
