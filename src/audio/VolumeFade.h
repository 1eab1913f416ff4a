// VolumeFade: a linear volume ramp stepped by the frame's duration, for fading sounds and songs in
// and out.
#pragma once

namespace Quarvel::Audio {

class VolumeFade {
  public:
    void Start(float from, float to, double seconds);
    void Cancel() { active = false; }
    // Moves the ramp's end (a volume change while fading in).
    void Retarget(float to) { end = to; }

    // Advances the ramp and returns the volume to set now; the step that reaches the end leaves the
    // fade inactive.
    float Step(double deltaSeconds);

    bool Active() const { return active; }

  private:
    float begin = 0;
    float end = 0;
    double duration = 0;
    double elapsed = 0;
    bool active = false;
};

}  // namespace Quarvel::Audio
