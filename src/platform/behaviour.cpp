#include "platform/behaviour.h"

#include "platform/engine.h"

namespace trap {

void Behaviour::startRoutine(Routine routine) { engine().startRoutine(*this, std::move(routine)); }

void Behaviour::stopRoutines() { engine().stopRoutines(*this); }

}  // namespace trap
