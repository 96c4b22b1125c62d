// A level's layer as a replay player sees it: the recorder of the run it plays, live, so that a
// replayed run can be judged by what it did tick by tick, even one that never reached its end.
#pragma once

#include "replay/run_recorder.h"

namespace game {

class RecordingLevel {
 public:
  virtual const RunRecorder& runRecorder() const = 0;

 protected:
  ~RecordingLevel() = default;
};

}  // namespace game
