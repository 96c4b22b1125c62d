// The draw-list renderer on the offscreen canvas, checked by reading pixels back.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "picture_diff.h"
#include "ro/sdl/offscreen_canvas.h"
#include "ro/sdl/rotated_sprites.h"
#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

// Each test builds quads in canvas points with y up, puts them in a draw list, draws that list
// onto an offscreen surface and checks the pixels and the drawer's counters for the last draw.
// Quad corners come from an affine transform applied to a local box, so one helper serves solid
// boxes, turned sprites and mirrored images. The fixture holds the canvas and the images that
// quads point to, and translates y-up points into surface rows counted from the top. The later
// tests draw the same list with a drawer switch off and then on, and compare the two pictures. The
// first one must be copied before the second draw, because both land on the same surface.
constexpr float kPi = 3.14159265358979f;

// The node transform: translate(position) · rotate · scale · translate(−anchor × size).
Affine nodeTransform(Vec2 position, float degrees, float scale, Vec2 anchor, Size size) {
  // The angle is negated by the layout of `turn`, so positive degrees turn clockwise on the y-up
  // canvas. At 90 degrees the matrix is {0, -1, 1, 0}, which sends local up (0, 1) to (1, 0), to
  // the right.
  const float r = degrees * kPi / 180.0f, c = std::cos(r), s = std::sin(r);
  const Affine move{1, 0, 0, 1, position.x, position.y};
  const Affine turn{c, -s, s, c, 0, 0};
  const Affine grow{scale, 0, 0, scale, 0, 0};
  const Affine toAnchor{1, 0, 0, 1, -anchor.x * size.w, -anchor.y * size.h};
  // The rightmost factor acts first: the anchor moves to the origin, then the box is scaled and
  // turned about it, and at last it is placed. Any other order would turn the box about its
  // corner, or scale its position too.
  return move * turn * grow * toAnchor;
}

// Carries the local box (0, 0) to (w, h) through the transform and fills in the rest of the quad.
// A null image goes with a solid source. The colour is the fill of a solid quad and the tint of an
// image, so an image that should keep its own colours needs white or the default.
DrawQuad quad(const Affine& world, Size size, DrawQuad::Source source, const Image* image = nullptr,
              Color3 color = {}, std::uint8_t alpha = 255, bool flipY = false) {
  DrawQuad q;
  q.source = source;
  q.image = image;
  // Corners run round the box from the local bottom left: bottom right, top right, top left. A
  // mirroring transform reverses their sense on the canvas but not this order.
  q.corners[0] = world.apply({0, 0});
  q.corners[1] = world.apply({size.w, 0});
  q.corners[2] = world.apply({size.w, size.h});
  q.corners[3] = world.apply({0, size.h});
  q.color = color;
  q.alpha = alpha;
  q.flipY = flipY;
  return q;
}

// An upright box from (x, y) with its bottom-left corner there, in canvas points.
DrawQuad box(float x, float y, float w, float h, Color3 color, std::uint8_t alpha = 255) {
  return quad(Affine{1, 0, 0, 1, x, y}, {w, h}, DrawQuad::Source::Solid, nullptr, color, alpha);
}

class RendererTest : public SdlTest {
 protected:
  // The base class is built first and destroyed last, so its SDL context is there for the canvas's
  // whole life.
  RendererTest() : canvas(fixtureAssets()) {}

  // Each Image sits in its own allocation, so the pointers kept in quads stay good when the vector
  // grows. The size is given as 32 × 32 and is not read from the file, so use this for fixture
  // images of that size only.
  const Image* image(const char* path) {
    images.push_back(std::make_unique<Image>(Image{path, {32, 32}, true}));
    return images.back().get();
  }
  // The pixel under canvas point (x, y), y up.
  SDL_Color at(float x, float y) const {
    // Row 0 is the top, so y = 60 reads row 420 and y = 1 reads the last row, 479. A y of 0 would
    // give row 480, below the surface, so callers need y above 0 and up to 480, and x from 0 up to
    // but not including 800.
    return canvas.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(480 - y)));
  }
  // Replaces the whole picture: whatever the list does not cover shows the clear colour, black
  // unless given.
  void draw(std::vector<DrawQuad> quads, Color3 clear = {0, 0, 0}) {
    DrawList list;
    list.quads = std::move(quads);
    list.clearColor = clear;
    canvas.draw(list);
  }

  OffscreenCanvas canvas;
  std::vector<std::unique_ptr<Image>> images;
};

::testing::AssertionResult near(SDL_Color got, Color3 want, int tolerance = 3) {
  // The differences are taken as int, so 0 - 255 gives -255 and not a wrapped byte. The default
  // tolerance of 3 leaves room for rounding in blends; alpha is not compared.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  // The casts to int print the channels as numbers; a byte would go to the stream as a character.
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
         << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
}

const Color3 kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

TEST_F(RendererTest, CanvasIsEightHundredByFourHundredEighty) {
  // An assertion rather than an expectation, since the lines below dereference the surface.
  ASSERT_TRUE(canvas.ok()) << canvas.error();
  EXPECT_EQ(canvas.surface()->w, 800);
  EXPECT_EQ(canvas.surface()->h, 480);
}

TEST_F(RendererTest, ClearsToTheListColour) {
  draw({}, {10, 20, 30});
  // The clear colour must arrive exactly, hence the tolerance of 0. The two points lie near
  // opposite corners, bottom left and top right.
  EXPECT_TRUE(near(at(1, 1), {10, 20, 30}, 0));
  EXPECT_TRUE(near(at(799, 479), {10, 20, 30}, 0));
}

TEST_F(RendererTest, CanvasYGoesUpFromTheBottomLeft) {
  // The box covers x 100 to 140 and y 50 to 70.
  draw({box(100, 50, 40, 20, kRed)});
  EXPECT_TRUE(near(at(120, 60), kRed));
  // The same spot measured from the top is empty.
  EXPECT_TRUE(near(at(120, 480 - 60), kBlack));
  // Reads surface row 420 directly, so the direction of y is proved without relying on the
  // conversion in `at`.
  EXPECT_TRUE(near(canvas.pixel(120, 480 - 60), kRed));
  EXPECT_TRUE(near(at(99, 60), kBlack));
  EXPECT_TRUE(near(at(141, 60), kBlack));
}

TEST_F(RendererTest, NegativeRotationTurnsUpToUpLeft) {
  // A 10 × 200 bar anchored at its bottom centre, turned by −45 degrees about (400, 100).
  const Affine world = nodeTransform({400, 100}, -45, 1, {0.5f, 0}, {10, 200});
  draw({quad(world, {10, 200}, DrawQuad::Source::Solid, nullptr, kRed)});
  // The middle of the bar is 100 points from its anchor, and at 45 degrees that is about 70.7
  // along each axis, so the red point is near (329.3, 170.7).
  const float d = 100 * std::sqrt(0.5f);
  EXPECT_TRUE(near(at(400 - d, 100 + d), kRed)) << "half-way up the bar, to the left";
  EXPECT_TRUE(near(at(400 + d, 100 + d), kBlack)) << "nothing to the right";
  EXPECT_TRUE(near(at(400, 200), kBlack)) << "nothing straight up";
}

// SDL's software renderer takes a pair of triangles that make an axis-aligned rectangle for a
// rectangle to blit, and a quad turned by exactly a quarter is one: blitted, its image came out
// mirrored across the diagonal instead of turned.
TEST_F(RendererTest, AnImageTurnedByAQuarterIsTurnedNotMirrored) {
  const Image* quarters = image("image/quarters.png");
  struct Case {
    const char* name;
    Affine world;  // the 32 × 32 image at twice its size, about (400, 240)
    Color3 topLeft, topRight, bottomLeft, bottomRight;
  };
  const Color3 kYellow{255, 255, 0};
  // For the clockwise matrix, local (0, 0), the blue corner, lands at (368, 272), the top left,
  // and local (32, 32), the green one, at (432, 208), the bottom right. A mirror across the
  // diagonal would keep two opposite corners in place and swap the other two, which these
  // expectations tell apart from a turn.
  const Case cases[] = {
      {"upright", Affine{2, 0, 0, 2, 368, 208}, kRed, kGreen, kBlue, kYellow},
      {"a quarter clockwise", Affine{0, -2, 2, 0, 368, 272}, kBlue, kRed, kYellow, kGreen},
      {"a quarter anticlockwise", Affine{0, 2, -2, 0, 432, 208}, kGreen, kYellow, kRed, kBlue},
      {"through the node transform", nodeTransform({400, 240}, 90, 2, {0.5f, 0.5f}, {32, 32}),
       kBlue, kRed, kYellow, kGreen},
  };
  for (const Case& c : cases) {
    draw({quad(c.world, {32, 32}, DrawQuad::Source::Image, quarters)});
    // Every case covers x 368 to 432 and y 208 to 272, so the four samples are the centres of the
    // quarters, 16 points from any edge.
    EXPECT_TRUE(near(at(384, 256), c.topLeft)) << c.name;
    EXPECT_TRUE(near(at(416, 256), c.topRight)) << c.name;
    EXPECT_TRUE(near(at(384, 224), c.bottomLeft)) << c.name;
    EXPECT_TRUE(near(at(416, 224), c.bottomRight)) << c.name;
  }
}

TEST_F(RendererTest, ImageTopRowIsAtTheTopAndFlipYMirrorsIt) {
  const Image* updown = image("image/updown.png");
  // Doubled, the image covers 100 to 164 on both axes and its halves meet at y = 132, so 150
  // samples the top half and 110 the bottom. The flipped copy stands 200 points to the right.
  const Affine plain{2, 0, 0, 2, 100, 100};
  const Affine beside{2, 0, 0, 2, 300, 100};
  draw({quad(plain, {32, 32}, DrawQuad::Source::Image, updown),
        quad(beside, {32, 32}, DrawQuad::Source::Image, updown, {}, 255, true)});
  EXPECT_TRUE(near(at(132, 150), kRed));
  EXPECT_TRUE(near(at(132, 110), kBlue));
  EXPECT_TRUE(near(at(332, 150), kBlue));
  EXPECT_TRUE(near(at(332, 110), kRed));
}

TEST_F(RendererTest, FlipYLeavesLeftAndRight) {
  const Image* lr = image("image/leftright.png");
  // Flipping y must not swap the columns: green stays in x 100 to 132 and magenta in 132 to 164.
  draw({quad(Affine{2, 0, 0, 2, 100, 100}, {32, 32}, DrawQuad::Source::Image, lr, {}, 255, true)});
  EXPECT_TRUE(near(at(110, 132), kGreen));
  EXPECT_TRUE(near(at(155, 132), {255, 0, 255}));
}

TEST_F(RendererTest, TintMultipliesTheImage) {
  struct Case {
    const char* image;
    Color3 tint;
    Color3 expected;
  };
  // Each channel is image × tint / 255: grey 200 with a tint of 128 gives 200 × 128 / 255, about
  // 100.
  const Case cases[] = {
      {"image/white.png", {255, 128, 0}, {255, 128, 0}},
      {"image/white.png", {255, 255, 255}, {255, 255, 255}},
      {"image/grey.png", {128, 255, 0}, {100, 200, 0}},
  };
  for (const Case& c : cases) {
    draw({quad(Affine{2, 0, 0, 2, 100, 100}, {32, 32}, DrawQuad::Source::Image, image(c.image),
               c.tint)});
    EXPECT_TRUE(near(at(132, 132), c.expected)) << c.image;
  }
}

TEST_F(RendererTest, AlphaBlendsOverWhatIsBelow) {
  struct Case {
    std::uint8_t alpha;
    Color3 expected;
  };
  // Red over blue at alpha 64 gives 64 of red and 255 - 64 = 191 of blue. Alpha 0 must leave the
  // blue untouched.
  const Case cases[] = {{255, kRed}, {128, {128, 0, 127}}, {64, {64, 0, 191}}, {0, kBlue}};
  for (const Case& c : cases) {
    draw({box(0, 0, 800, 480, kBlue), box(100, 100, 50, 50, kRed, c.alpha)});
    EXPECT_TRUE(near(at(125, 125), c.expected)) << "alpha " << int(c.alpha);
  }
}

// A cross-fade's list: the outgoing scene draws onto the frame, the incoming one from
// `firstIncoming` on as a picture of its own laid over it. Every pixel is out·(1−t) + in·t,
// where a scene shows black wherever it draws nothing.
TEST_F(RendererTest, APictureBlendsTheWholeIncomingSceneOverTheWholeOutgoingOne) {
  struct Case {
    const char* name;
    std::vector<DrawQuad> outgoing, incoming;
    float t;
    Vec2 at;
    Color3 expected;
  };
  // The incoming scene is finished over black before it is mixed. In the half-transparent case its
  // blue is 128 at that point, and t = 0.5 halves it to 64 while the outgoing red goes from 255 to
  // 128. Blending the quad straight onto the frame would leave more red where it draws and full
  // red where it does not.
  const Case cases[] = {
      {"into an empty scene, a quarter of the way",
       {box(0, 0, 800, 480, kRed)},
       {},
       0.25f,
       {400, 240},
       {191, 0, 0}},
      {"into an empty scene, halfway",
       {box(0, 0, 800, 480, kRed)},
       {},
       0.5f,
       {10, 470},
       {128, 0, 0}},
      {"out of an empty scene", {}, {box(0, 0, 800, 480, kBlue)}, 0.5f, {400, 240}, {0, 0, 128}},
      {"where the incoming scene is transparent",
       {box(0, 0, 800, 480, kRed)},
       {box(0, 0, 100, 100, kGreen)},
       0.5f,
       {400, 240},
       {128, 0, 0}},
      {"where both draw",
       {box(0, 0, 800, 480, kRed)},
       {box(0, 0, 100, 100, kGreen)},
       0.5f,
       {50, 50},
       {128, 128, 0}},
      {"a half-transparent quad of the incoming scene",
       {box(0, 0, 800, 480, kRed)},
       {box(0, 0, 100, 100, kBlue, 128)},
       0.5f,
       {50, 50},
       {128, 0, 64}},
      {"at the end",
       {box(0, 0, 800, 480, kRed)},
       {box(0, 0, 800, 480, kBlue)},
       1.0f,
       {400, 240},
       kBlue},
  };
  for (const Case& c : cases) {
    DrawList list;
    list.quads = c.outgoing;
    // This must come before the incoming quads are appended, because the size at this moment is
    // the index of the first of them. It is 0 when the outgoing scene is empty, and one past the
    // last quad when the incoming one is.
    list.pictures.push_back({list.quads.size(), c.t});
    list.quads.insert(list.quads.end(), c.incoming.begin(), c.incoming.end());
    canvas.draw(list);
    EXPECT_TRUE(near(at(c.at.x, c.at.y), c.expected)) << c.name;
    // The picture counts even when it holds no quads, since an empty incoming scene still has to
    // darken the frame.
    EXPECT_EQ(canvas.drawer().lastStats().pictures, 1u) << c.name;
  }
  // The next frame without pictures draws as ever.
  draw({box(0, 0, 800, 480, kGreen)});
  EXPECT_TRUE(near(at(400, 240), kGreen));
}

TEST_F(RendererTest, LaterQuadsDrawOverEarlierOnes) {
  // The boxes share x and y from 150 to 200, so (175, 175) shows whichever comes later in the
  // list, and swapping them must change its colour.
  draw({box(100, 100, 100, 100, kRed), box(150, 150, 100, 100, kBlue)});
  EXPECT_TRUE(near(at(175, 175), kBlue));
  EXPECT_TRUE(near(at(125, 125), kRed));
  draw({box(150, 150, 100, 100, kBlue), box(100, 100, 100, 100, kRed)});
  EXPECT_TRUE(near(at(175, 175), kRed));
}

TEST_F(RendererTest, SkipsInvisibleDegenerateAndUnloadableQuads) {
  // The fixture writes no such file, so loading this image fails.
  Image missing{"image/none.png", {32, 32}, true};
  ::testing::internal::CaptureStderr();
  // Four quads must be skipped, for four reasons: alpha 0, width 0, lying wholly right of the
  // 800-point canvas, and an image that cannot be loaded. The last box shows that drawing goes on
  // after them.
  draw({box(100, 100, 50, 50, kRed, 0), box(200, 100, 0, 50, kRed), box(900, 100, 50, 50, kRed),
        quad(Affine{1, 0, 0, 1, 300, 100}, {32, 32}, DrawQuad::Source::Image, &missing),
        box(400, 100, 50, 50, kBlue)});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("image/none.png"), std::string::npos) << err;
  EXPECT_EQ(canvas.drawer().lastStats().quads, 1u);
  EXPECT_EQ(canvas.drawer().lastStats().skipped, 4u);
  EXPECT_TRUE(near(at(125, 125), kBlack));
  EXPECT_TRUE(near(at(425, 125), kBlue));
}

TEST_F(RendererTest, OneGeometryCallPerRunOfOneTexture) {
  const Image* white = image("image/white.png");
  const Image* updown = image("image/updown.png");
  const Affine at0{1, 0, 0, 1, 0, 0};
  // The runs are two whites, one updown, two solids and one white: 4 batches for 6 quads. The last
  // white may not join the first two, because that would draw it under the quads between.
  draw({quad(at0, {32, 32}, DrawQuad::Source::Image, white),
        quad(at0, {32, 32}, DrawQuad::Source::Image, white),
        quad(at0, {32, 32}, DrawQuad::Source::Image, updown), box(0, 0, 10, 10, kRed),
        box(0, 0, 10, 10, kBlue), quad(at0, {32, 32}, DrawQuad::Source::Image, white)});
  EXPECT_EQ(canvas.drawer().lastStats().batches, 4u);
  EXPECT_EQ(canvas.drawer().lastStats().quads, 6u);
}

TEST_F(RendererTest, BatchedDrawingMatchesOneCallPerQuad) {
  const Image* sources[] = {image("image/white.png"), image("image/updown.png"),
                            image("image/leftright.png"), nullptr};
  // A fixed seed makes a failure repeatable.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<DrawQuad> quads;
  while (quads.size() < 600) {
    const Image* img = sources[random() % 4];
    // Runs of 1 to 40 quads from one source give the renderer something to batch; the last run may
    // carry the list past 600.
    const int run = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < run; ++i) {
      const Affine world =
          nodeTransform({unit(random) * 800, unit(random) * 480}, unit(random) * 360 - 180,
                        0.5f + unit(random) * 2, {0.5f, 0.5f}, {32, 32});
      const Color3 tint{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                        static_cast<std::uint8_t>(random())};
      // Alpha stays within 64 to 255, so no quad is dropped as invisible while most are still
      // blended.
      quads.push_back(quad(world, {32, 32}, img ? DrawQuad::Source::Image : DrawQuad::Source::Solid,
                           img, tint, static_cast<std::uint8_t>(64 + random() % 192),
                           random() % 2 == 0));
    }
  }
  // The batches alone: turned sprites filled each time, not copied from atlases the first draw
  // left for the second.
  canvas.drawer().setTurnedCopies(false);
  draw(quads, {20, 40, 60});
  const SDL_Surface* s = canvas.surface();
  // A copy of the bytes, because `s` is the canvas's own surface and the second draw writes over
  // it.
  const std::vector<Uint8> batched(static_cast<const Uint8*>(s->pixels),
                                   static_cast<const Uint8*>(s->pixels) + s->pitch * s->h);
  // Runs average about 20 quads, so a list of 600 should need far fewer than 120 batches. Without
  // this check the comparison could pass with no batching at all.
  EXPECT_LT(canvas.drawer().lastStats().batches, quads.size() / 5);

  canvas.drawer().setBatching(false);
  draw(quads, {20, 40, 60});
  EXPECT_EQ(canvas.drawer().lastStats().batches, canvas.drawer().lastStats().quads);
  // Batching may change only the number of calls, so the pictures must agree byte for byte, row
  // padding included.
  EXPECT_EQ(std::memcmp(batched.data(), s->pixels, batched.size()), 0);
}

// The fast paths (upright quads split for SDL's blit, opaque images copied unblended) draw the
// picture of the plain path, every quad blended through the triangle filler, whatever the shape:
// edges may move by a pixel, nothing else.
TEST_F(RendererTest, TheFastPathsKeepThePictureOfThePlainPath) {
  const Image* quarters = image("image/quarters.png");
  const Image* disc = image("image/disc.png");
  struct Case {
    const char* name;
    const Image* image;  // null: a solid quad
    Affine world;
    std::uint8_t alpha;
    bool flipY;
    bool unblended;  // expected to take the unblended copy
  };
  // Turns the image about its centre, which lands on the given canvas point.
  auto turned = [](float degrees, float scale, Vec2 at) {
    return nodeTransform(at, degrees, scale, {0.5f, 0.5f}, {32, 32});
  };
  // The last flag is true just where nothing below can show through: alpha 255 with an opaque
  // image or a solid fill. The disc has transparent pixels of its own, so it must be blended even
  // at 255. The mirrored cases start at x = 364 because a scale of -2 runs 64 points left, to 300.
  const Case cases[] = {
      {"upright at whole points", quarters, Affine{1, 0, 0, 1, 100, 100}, 255, false, true},
      {"upright at half points", quarters, Affine{1, 0, 0, 1, 100.5f, 99.5f}, 255, false, true},
      {"scaled up", quarters, Affine{2.5f, 0, 0, 2.5f, 200.25f, 150}, 255, false, true},
      {"scaled down", quarters, Affine{0.3f, 0, 0, 0.4f, 50, 60}, 255, false, true},
      {"stretched like a background", quarters, Affine{25, 0, 0, 15, 0, 0}, 255, false, true},
      {"flipped", quarters, Affine{2, 0, 0, 2, 300, 200}, 255, true, true},
      {"mirrored", quarters, Affine{-2, 0, 0, 2, 364, 200}, 255, false, true},
      {"mirrored and flipped", quarters, Affine{-2, 0, 0, 2, 364, 200}, 255, true, true},
      {"turned a quarter", quarters, turned(90, 2, {400, 240}), 255, false, true},
      {"turned back a quarter", quarters, turned(-90, 2, {400, 240}), 255, false, true},
      {"turned a quarter exactly", quarters, Affine{0, 2, -2, 0, 400, 200}, 255, false, true},
      {"turned half way", quarters, turned(180, 2, {400, 240}), 255, false, true},
      {"turned exactly half way", quarters, Affine{-2, 0, 0, -2, 464, 264}, 255, false, true},
      {"slanted", quarters, turned(-45, 1.5f, {500, 300}), 255, false, true},
      {"half off the left edge", quarters, Affine{2, 0, 0, 2, -20.5f, 300}, 255, false, true},
      {"half off the top edge", quarters, Affine{2, 0, 0, 2, 500, 455.5f}, 255, true, true},
      {"opaque but faded", quarters, Affine{2, 0, 0, 2, 100, 300}, 128, false, false},
      {"with alpha of its own", disc, Affine{3, 0, 0, 3, 600, 100}, 255, false, false},
      {"with alpha, turned", disc, turned(30, 2, {600, 300}), 200, false, false},
      {"a solid box", nullptr, Affine{1, 0, 0, 1, 10.5f, 400}, 255, false, true},
      {"a faded solid box", nullptr, Affine{1, 0, 0, 1, 60, 400}, 100, false, false},
  };
  const Image* backdrop = image("image/grey.png");
  // 32 × 25 = 800 and 32 × 15 = 480, so the grey covers the canvas, and a pixel wrongly blended or
  // left out shows against it.
  const DrawQuad ground =
      quad(Affine{25, 0, 0, 15, 0, 0}, {32, 32}, DrawQuad::Source::Image, backdrop);
  for (const Case& c : cases) {
    DrawQuad q =
        quad(c.world, {32, 32}, c.image ? DrawQuad::Source::Image : DrawQuad::Source::Solid,
             c.image, c.image ? Color3{255, 255, 255} : Color3{30, 90, 250}, c.alpha, c.flipY);
    canvas.drawer().setFastPaths(false);
    draw({ground, q});
    EXPECT_EQ(canvas.drawer().lastStats().unblended, 0u) << c.name;
    // The plain picture is duplicated before the second draw replaces it on the canvas.
    SurfacePtr plain(SDL_DuplicateSurface(canvas.surface()));
    canvas.drawer().setFastPaths(true);
    draw({ground, q});
    // The ground is opaque and counts as one unblended copy itself, so the quad under test makes
    // it 2 or leaves it at 1.
    EXPECT_EQ(canvas.drawer().lastStats().unblended, c.unblended ? 2u : 1u) << c.name;
    const ro::test::PictureDiff diff = ro::test::comparePictures(*canvas.surface(), *plain);
    EXPECT_TRUE(diff.same()) << c.name << ": " << diff.describe();
  }
}

// Turned images come off a strip of them turned beforehand once their size has been seen twice:
// the picture is the one the triangle filler draws but for the angle, at most half a step off,
// which moves only pixels near the image's edges and between its colours.
TEST_F(RendererTest, TurnedSpritesComeOffTheirStripLookingAsTheyDoFilled) {
  const Image* quarters = image("image/quarters.png");
  const Image* disc = image("image/disc.png");
  struct Case {
    const char* name;
    const Image* image;
    float degrees, scale;
    bool mirrored, flipY;
    Color3 tint;
    std::uint8_t alpha;
    int pixelsPerPoint;
  };
  const Case cases[] = {
      {"upright, scaled", quarters, 0, 3, false, false, {255, 255, 255}, 255, 1},
      {"half turned, scaled", quarters, 180, 2.5f, false, false, {255, 255, 255}, 255, 1},
      {"slanted", quarters, 30, 2, false, false, {255, 255, 255}, 255, 1},
      {"turned back", quarters, -100, 1.5f, false, false, {255, 255, 255}, 255, 1},
      {"a quarter", quarters, 90, 2, false, false, {255, 255, 255}, 255, 1},
      {"mirrored", quarters, 200, 2, true, false, {255, 255, 255}, 255, 1},
      {"flipped", quarters, 47, 2, false, true, {255, 255, 255}, 255, 1},
      {"small, as a flake", disc, 133, 0.4f, false, false, {255, 255, 255}, 255, 1},
      {"tinted and faded", disc, 71, 2, false, false, {250, 120, 30}, 150, 1},
      {"in a window twice the canvas", quarters, 30, 1.5f, false, false, {255, 255, 255}, 255, 2},
      {"a flake at twice", disc, 311, 0.7f, false, false, {255, 255, 255}, 255, 2},
  };
  const Image* backdrop = image("image/grey.png");
  const DrawQuad ground =
      quad(Affine{25, 0, 0, 15, 0, 0}, {32, 32}, DrawQuad::Source::Image, backdrop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new canvas for each case, so that no size drawn by an earlier case counts as seen.
    OffscreenCanvas view(fixtureAssets(), nullptr, {800, 480}, c.pixelsPerPoint);
    Affine world = nodeTransform({400, 240}, c.degrees, c.scale, {0.5f, 0.5f}, {32, 32});
    // Acts before the node transform and sends local x to 32 - x, so the image is mirrored within
    // its own box and does not move.
    if (c.mirrored) world = world * Affine{-1, 0, 0, 1, 32, 0};
    DrawList list;
    list.quads = {
        ground, quad(world, {32, 32}, DrawQuad::Source::Image, c.image, c.tint, c.alpha, c.flipY)};
    // The reference is drawn with the copies off. The next draw is still expected to fill, so this
    // one does not count towards seeing the size twice.
    view.drawer().setTurnedCopies(false);
    view.draw(list);
    SurfacePtr filled(SDL_DuplicateSurface(view.surface()));
    view.drawer().setTurnedCopies(true);
    view.draw(list);
    EXPECT_EQ(view.drawer().lastStats().turnedCopies, 0u) << "a size seen once is filled";
    view.draw(list);
    // The second draw with copies on is the first that may use the strip. If it did not, the
    // comparison below would set one filled picture against another and prove nothing.
    ASSERT_EQ(view.drawer().lastStats().turnedCopies, 1u);
    const ro::test::PictureDiff diff = ro::test::comparePictures(*view.surface(), *filled);
    const float side = 32 * c.scale * static_cast<float>(c.pixelsPerPoint);
    // The allowance grows with the sprite's area in surface pixels: at scale 2 and one pixel per
    // point the side is 64, so fewer than about 492 pixels may differ.
    EXPECT_LT(static_cast<float>(diff.differing.size()), 0.12f * side * side) << diff.describe();
    // Each quarter's colour where the filler has it: turned the right way, not mirrored.
    if (c.image == quarters) {
      // The centres of the quarters, 8 units from the nearest colour boundary, where a slightly
      // different angle cannot change the colour.
      for (const Vec2 local : {Vec2{8, 8}, Vec2{24, 8}, Vec2{8, 24}, Vec2{24, 24}}) {
        const Vec2 at = world.apply(local);
        // Canvas points become surface pixels here because `at()` reads the fixture's canvas, not
        // `view`. At two pixels per point, (400, 240) is pixel (800, 480).
        const int x = static_cast<int>(at.x * static_cast<float>(c.pixelsPerPoint));
        const int y = static_cast<int>((480 - at.y) * static_cast<float>(c.pixelsPerPoint));
        // The expected colour is read from the filled picture, so the mirrored and flipped cases
        // need no table of their own.
        const SDL_Color want = ro::test::picture_diff_detail::colourAt(*filled, x, y);
        EXPECT_TRUE(near(view.pixel(x, y), {want.r, want.g, want.b}))
            << "the quarter at (" << local.x << ", " << local.y << ")";
      }
    }
  }
}

// A size seen only once is filled: a sprite growing every frame makes no strip a frame.
TEST_F(RendererTest, ASpriteChangingSizeEveryFrameIsNeverCopied) {
  const Image* disc = image("image/disc.png");
  for (int frame = 0; frame < 10; ++frame) {
    // Scales run from 1.0 to 1.9 and none comes twice, so no size reaches its second sighting.
    const float scale = 1 + 0.1f * static_cast<float>(frame);
    draw({quad(nodeTransform({400, 240}, 30, scale, {0.5f, 0.5f}, {32, 32}), {32, 32},
               DrawQuad::Source::Image, disc)});
    EXPECT_EQ(canvas.drawer().lastStats().turnedCopies, 0u) << frame;
  }
  EXPECT_EQ(canvas.drawer().turnedSprites().sprites(), 0u);
}

// What the copies made once keep is let go when it is no longer drawn: a strip, and an image's
// copy at the window's scale (a window resized leaves its old scale's copies behind).
TEST_F(RendererTest, CopiesMadeOnceAreLetGoWhenNoLongerDrawn) {
  OffscreenCanvas view(fixtureAssets(), nullptr, {800, 480}, 2);
  const Image* disc = image("image/disc.png");
  const Image* quarters = image("image/quarters.png");
  DrawList list;
  // One upright image and one turned sprite, so that each kind of kept copy is made once.
  list.quads = {quad(Affine{1, 0, 0, 1, 100, 100}, {32, 32}, DrawQuad::Source::Image, quarters),
                quad(nodeTransform({400, 240}, 30, 1, {0.5f, 0.5f}, {32, 32}), {32, 32},
                     DrawQuad::Source::Image, disc)};
  // Drawn twice because a strip is made only at the second sight of a size.
  view.draw(list);
  view.draw(list);
  EXPECT_EQ(view.drawer().turnedSprites().sprites(), 1u);
  EXPECT_EQ(view.drawer().textures().scaledCopies(), 1u) << "the upright image at its own size";
  const DrawList nothing;
  // With `<=` the loop draws one frame more than the longer of the two keep times, so both have
  // run out whichever is longer. The frames are empty but still count as frames in which the
  // copies went unused.
  for (std::uint64_t i = 0;
       i <= std::max(RotatedSprites::kKeepFrames, TextureCache::kKeepScaledFrames); ++i) {
    view.draw(nothing);
  }
  EXPECT_EQ(view.drawer().turnedSprites().sprites(), 0u);
  EXPECT_EQ(view.drawer().textures().scaledCopies(), 0u);
}

TEST_F(RendererTest, SavesThePictureAsPng) {
  draw({box(0, 0, 400, 240, kRed)}, {0, 0, 255});
  // The process id keeps test processes running side by side from writing the same file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("ro-sdl-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_EQ(canvas.savePng(file), std::nullopt);
  SurfacePtr back(IMG_Load(file.c_str()));
  // Removed before the check on the loaded picture, so a failed load does not leave the file
  // behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->w, 800);
  EXPECT_EQ(back->h, 480);
}

TEST_F(RendererTest, SavingToAnUnwritablePlaceNamesTheFile) {
  const auto error = canvas.savePng("/nonexistent-folder/shot.png");
  // Must stop the test when there is no error, since the next line dereferences it.
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("/nonexistent-folder/shot.png"), std::string::npos) << *error;
}

}  // namespace
}  // namespace ro::sdl::test
