// One conversation: lines typed out in a talk box, advanced by a tap, a click or Space, with the
// player frozen while the box is on screen. The conversation starts when something activates the
// talk box; the manager never opens it itself, and plays its conversation once per scene.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

class TalkMannager : public Behaviour {
public:
    static void describe(TypeBuilder<TalkMannager>& t);

    void onCreate() override;
    void onFrame() override;

    // Hides the talk box without releasing the player. Bound to a button or animation event.
    void TalkBoxSetactive();

private:
    SceneObject* player = nullptr;

public:
    SceneObject* TalkBox = nullptr;
    OverlayText* TalkText = nullptr;
    // UTF-8 lines, typed one UTF-16 code unit at a time.
    std::vector<std::string> TalkLines;

private:
    bool isScrolling = false;

public:
    float TextSpeed = 0.0f;  // game seconds between two text units

private:
    bool TalkStart = false;

public:
    bool CantMove = false;
    bool HitComputer = false;

private:
    int currentLine = 0;

    // Types the line at currentLine; runs to its first wait when started.
    Routine ScrollingText();
    void freezePlayer(bool frozen);
};

}  // namespace trap
