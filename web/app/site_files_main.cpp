// Tells the site's layout (web/site.mjs) which files the page must fetch before the rest, from
// the game's own lists: "first PATH" for each image of the game's first picture, "loading PATH"
// for the loading screen's other pictures. The page draws its first frame once the first are
// in, and lets the loading screen run once all of its own are.
#include <iostream>
#include <set>
#include <string_view>

#include "app/asset_manifest.h"
#include "app/loading_scene.h"

int main() {
  std::set<std::string_view> first;
  for (std::string_view path : game::firstPictureImages()) {
    first.insert(path);
    std::cout << "first " << path << "\n";
  }
  for (std::string_view path : game::LoadingScene::kTitleFrames) {
    if (!first.contains(path)) std::cout << "loading " << path << "\n";
  }
  return 0;
}
