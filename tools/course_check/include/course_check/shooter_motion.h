// The robot's vertical flight, frame by frame, as the level's update moves it: rising while a
// touch is held, falling once it is let go, clamped at the screen's bottom and top edges.
#pragma once

namespace course_check {

inline constexpr float kShooterX = 300;
inline constexpr float kShooterStartY = 240;

// The level's touchState values.
inline constexpr int kReleased = 0;
inline constexpr int kHeld = 1;
inline constexpr int kUntouched = 2;

struct ShooterMotion {
  float y = kShooterStartY;
  float riseSpeed = 0;
  float fallSpeed = 0;
  int touchState = kUntouched;
  bool shooterMoving = true;

  // One frame: the bounds, then the move. The speeds grow in double and are kept as float, the
  // position in float, exactly as the robot has always flown; a difference of one rounding here
  // would put a planned shot a hair off its apple.
  void frame() {
    float base = y;
    if (y >= 480) {
      riseSpeed = 0;
      base = 480;
    } else if (y <= 0) {
      fallSpeed = 0;
      base = 0;
    }
    if (!shooterMoving) return;
    if (touchState == kReleased) {
      riseSpeed = 0;
      fallSpeed = static_cast<float>(static_cast<double>(fallSpeed) + 0.2);
      y = base - fallSpeed;
    } else if (touchState == kHeld) {
      riseSpeed = static_cast<float>(static_cast<double>(riseSpeed) + 0.2);
      fallSpeed = 0;
      y = base + riseSpeed;
    }
  }

  bool operator==(const ShooterMotion&) const = default;
};

}  // namespace course_check
