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

    SceneObject* TalkBox = nullptr;
    OverlayText* TalkText = nullptr;
    // UTF-8 lines, typed one UTF-16 code unit at a time.
    std::vector<std::string> TalkLines;
    float TextSpeed = 0.0f;  // game seconds between two text units
    bool CantMove = false;
    bool HitComputer = false;

private:
    // Types the line at currentLine; runs to its first wait when started.
    Routine ScrollingText();
    void freezePlayer(bool frozen);

    SceneObject* player = nullptr;
    bool isScrolling = false;
    bool TalkStart = false;
    int currentLine = 0;
};

}  // namespace trap
