// Focus navigation: keyboards and gamepads reach the overlay's buttons without a pointer.
//
// The focus is one pressable overlay button shown with a frame (the window draws it). It appears
// on the first navigation input (an arrow key or the d-pad, Enter, or the pad's south button) on
// the first pressable button on screen in load order; the arrows then move it to the nearest
// pressable button in that direction (by the centres of their areas, straight lines preferred
// over diagonals; at the edge it stays), and Enter or south presses it as a click would. A
// pointer going down hides it, and so does the button leaving (unpressable, inactive, off
// screen). Whether the keys belong to the focus at all is the engine's focus gate (a game in play
// keeps its arrows and south button for the player).
#pragma once

namespace trap {

class Engine;
class OverlayButton;

// One frame of focus navigation from the latched input; returns the new focus (null: hidden).
// Run by Engine::frame after the pointers, while the gate is open.
OverlayButton* stepFocus(Engine& engine, OverlayButton* focused);

}  // namespace trap
