#pragma once

// What the project and the viewer know of a shooting sequence, which the capture library
// runs: the viewer's shot and live-view buttons act on the sequence's first camera.
class WzCaptureSequence
{
public:
    virtual ~WzCaptureSequence() = default;

    // Whether a camera takes the sequence's shots.
    virtual bool hasCamera() const = 0;
    // One shot with that camera, its live view stopped first; with saveToRam the camera
    // keeps the picture in its memory instead of on its card.
    virtual void takeShot(bool saveToRam) = 0;
    // Starts the camera's live view, or stops it when it runs.
    virtual void toggleLiveView() = 0;
};
