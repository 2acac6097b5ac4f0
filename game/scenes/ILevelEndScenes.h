#pragma once

namespace qen {

class ILevelResults;

// What the end of a level asks of the scenes that may follow it. The
// gameplay scene loads "scenes/LevelCompletedScene.qscn" and, after the last
// level, "scenes/VideoScene.qscn", and reaches them only through these, so
// that it does not depend on their classes.

// The results of a finished level, shown over the gameplay scene.
class ILevelResultScene {
public:
    virtual ~ILevelResultScene() = default;
    // The results of the level just finished (the scene holds a reference
    // while it needs them).
    virtual void setLevel(ILevelResults* results) = 0;
};

// The scene that plays the game's clips.
class IFinalClipScene {
public:
    virtual ~IFinalClipScene() = default;
    // Prepares the closing clip; false when the scene has none.
    virtual bool selectSecondClip() = 0;
};

} // namespace qen
